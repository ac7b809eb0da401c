// saverkit build: the player followed by a package made from a manifest.
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "package/manifest.h"
#include "package/package_writer.h"
#include "programs/saverkit/build_staging.h"
#include "programs/saverkit/content_checks.h"
#include "programs/saverkit/flash_player_block.h"
#include "programs/saverkit/saverkit_commands.h"
#include "transitions/effect_table.h"

namespace saver {
namespace {

// Inputs below this size build too quickly for progress to be worth showing.
constexpr int64_t kProgressThreshold = 16 << 20;
constexpr std::string_view kPlayerName = "saver";

struct TPlayerChoice {
  std::filesystem::path Path;
  const char* Kind = "";
};

// The player a saver gets when none is given: the portable one where scripts/portable built it
// (savers made with it run on other people's systems), else the one built beside saverkit (both
// programs are built into, and installed in, one folder), which needs this system's libraries.
TPlayerChoice DefaultPlayer() {
  std::error_code error;
  const std::filesystem::path beside = SaverkitPath().parent_path() / kPlayerName;
  const std::filesystem::path portable = SAVER_PORTABLE_PLAYER;
  if (std::filesystem::is_regular_file(portable, error))
    return {portable, "the portable player: any x86-64 Linux with glibc 2.31 or newer and X runs it"};
  if (std::filesystem::is_regular_file(beside, error))
    return {beside, "built for this system's libraries; scripts/portable builds one that other Linux systems run"};
  throw std::runtime_error("no player \"saver\" beside " + SaverkitPath().string() + "; give --player PATH");
}

class TProgressLine {
 public:
  explicit TProgressLine(std::string label) : FLabel(std::move(label)), FTerminal(isatty(STDERR_FILENO) == 1) {}
  ~TProgressLine() {
    if (FShown && FTerminal) std::fputc('\n', stderr);
  }
  void operator()(int64_t done, int64_t total) {
    if (total < kProgressThreshold) return;
    const int percent = int(done * 100 / total);
    // On a terminal the line is redrawn at every percent; in a log one line per tenth.
    const int step = FTerminal ? 1 : 10;
    if (FShown && percent / step == FLast / step) return;
    FShown = true;
    FLast = percent;
    std::fprintf(stderr, FTerminal ? "\r%s: %3d%%" : "%s: %3d%%\n", FLabel.c_str(), percent);
    std::fflush(stderr);
  }

 private:
  std::string FLabel;
  bool FTerminal;
  bool FShown = false;
  int FLast = -1;
};

int RunBuild(const std::vector<std::string>& args) {
  std::string manifestPath, outPath, playerPath;
  TFlashPlayerChoice flashPlayer;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--flash-player") {
      if (i + 1 >= args.size()) throw TUsageError(arg + " needs a folder or none");
      flashPlayer.Given = true;
      flashPlayer.None = args[++i] == "none";
      flashPlayer.Folder = args[i];
    } else if (arg == "-o" || arg == "--output" || arg == "--player") {
      if (i + 1 >= args.size()) throw TUsageError(arg + " needs a path");
      (arg == "--player" ? playerPath : outPath) = args[++i];
    } else if (!arg.empty() && arg[0] == '-') {
      throw TUsageError("unknown option " + arg);
    } else if (manifestPath.empty()) {
      manifestPath = arg;
    } else {
      throw TUsageError("unexpected argument " + arg);
    }
  }
  if (manifestPath.empty()) throw TUsageError("no manifest given");
  if (outPath.empty()) throw TUsageError("no output given (-o OUT)");

  TBuildResult result;
  TPlayerChoice playerUsed;
  try {
    const TManifest manifest = LoadManifest(manifestPath, EffectByName);
    std::vector<std::string> warnings;
    {
      TProgressLine checking("checking " + manifestPath);
      warnings = CheckContent(manifest, std::ref(checking));
    }
    for (const std::string& warning : warnings) std::fprintf(stderr, "saverkit build: warning: %s\n", warning.c_str());
    const TPlayerChoice player = playerPath.empty() ? DefaultPlayer() : TPlayerChoice{playerPath, "given"};
    playerUsed = player;
    TBuildStaging staging;
    TManifest staged = staging.Prepare(manifest);
    if (flashPlayer.None) staged.Flash.Path.clear();
    if (auto block = FlashPlayerBlockFor(staged, player.Path, flashPlayer, staging.Folder())) staged.Flash.Path = *block;
    TProgressLine progress("building " + outPath);
    result = BuildSaver(staged, player.Path, outPath, std::ref(progress));
  } catch (const TManifestError& error) {
    const std::string line = error.Line > 0 ? std::to_string(error.Line) + ":" : "";
    std::fprintf(stderr, "saverkit build: %s:%s %s\n", manifestPath.c_str(), line.c_str(), error.what());
    return 1;
  }
  std::printf("%s: %d pictures, %d masks, %d enter sounds, %d melodies; package of %d bytes at %lld\n",
              outPath.c_str(), result.Fixed.PictureCount, result.Fixed.MaskCount, result.Fixed.EnterSoundCount,
              result.Fixed.MusicCount, result.Fixed.PackageSize, static_cast<long long>(result.PackageStart));
  std::printf("%s: player %s (%s)\n", outPath.c_str(), playerUsed.Path.c_str(), playerUsed.Kind);
  return 0;
}

}  // namespace

extern const TCommand kBuildCommand = {
    "build",
    "MANIFEST.toml -o OUT [--player PATH] [--flash-player none|DIR]",
    "make a saver: the player followed by a package built from a TOML manifest",
    "The manifest names the layout's own fields: [fixed] for the fixed record (sizes, counts and\n"
    "extensions are computed), `strings` for the 18 texts (text 16 may be a list of effect\n"
    "numbers), [[pictures]], [[masks]], [[sounds]] and [[music]] entries with `file`, `packed`\n"
    "and their fields, and flash, preview, banner, exit_banner, logo and background as paths.\n"
    "Paths are relative to the manifest; texts are stored in Windows-1252. Every file is decoded\n"
    "first: a file the player could not show is an error and nothing is written. JPEG photos are\n"
    "stored upright by their EXIF orientation (`upright = false` keeps one as it is), and without a\n"
    "preview one is made from the first picture. docs/manifest.md describes every key.\n"
    "A player that already carries a package has it replaced. The player defaults to the portable\n"
    "player where scripts/portable built it (any x86-64 Linux with glibc 2.31 or newer and X runs\n"
    "it), else to the `saver` built beside saverkit (it needs this system's libraries); the last\n"
    "line says which player was used. OUT is written completely or not at all.\n"
    "A Linux saver whose show has Flash items carries the web Flash player's files in its Flash\n"
    "block, taken from flash-player beside saverkit; --flash-player DIR takes them from DIR instead\n"
    "(for any player, in place of the manifest's `flash` file), --flash-player none stores none.\n",
    &RunBuild,
};

}  // namespace saver
