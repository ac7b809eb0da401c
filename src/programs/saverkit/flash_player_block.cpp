/*
 * Works out whether a saver being built gets the web Flash player's files and, if so, writes them
 * into the staging folder as one block file. FlashPlayerBlockFor runs the cheap checks first, then
 * reads the player program, and opens the folder of player files only once those checks have
 * passed. The folder's files are read, sorted, encoded in memory and written out last. A folder
 * the user named turns a missing player script into an error, while the default folder only brings
 * a warning and a build without the block.
 */
#include "programs/saverkit/flash_player_block.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "package/flash_block.h"
#include "programs/saverkit/saverkit_commands.h"
#include "slideshow/item_kind.h"

namespace saver {

namespace {

constexpr std::string_view kFolderName = "flash-player";
constexpr std::string_view kPlayerScript = "ruffle.js";
constexpr std::string_view kBlockFileName = "flash-player.block";

// A Linux player is an ELF program; a Windows one starts with "MZ" and carries a control instead.
bool IsLinuxPlayer(const std::filesystem::path& player) {
  std::ifstream in(player, std::ios::binary);
  char magic[4] = {};
  in.read(magic, 4);
  // A file that cannot be opened or is shorter than four bytes gives a smaller gcount and so
  // counts as no Linux player, without an error.
  return in.gcount() == 4 && magic[0] == 0x7F && magic[1] == 'E' && magic[2] == 'L' && magic[3] == 'F';
}

// The files the player needs at run time: everything but source maps, in name order.
std::vector<TFlashPlayerSource> ReadPlayerFiles(const std::filesystem::path& folder) {
  std::vector<TFlashPlayerSource> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    const std::string name = entry.path().filename().string();
    if (name.size() > 4 && name.substr(name.size() - 4) == ".map") continue;
    if (!IsFlashPlayerFileName(name)) throw TManifestError(0, "the Flash player folder holds a file named badly: " + name);
    std::ifstream in(entry.path(), std::ios::binary);
    TFlashPlayerSource file{name, std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>())};
    // A file that could not be opened has the fail bit set without the end-of-file bit, so it
    // stops the build here instead of going in as an empty file.
    if (!in.eof() && in.fail()) throw TManifestError(0, "cannot read " + entry.path().string());
    files.push_back(std::move(file));
  }
  // Directory iteration has no defined order; sorting by name makes the same folder give the same
  // sequence of files on each build.
  std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.Name < b.Name; });
  return files;
}

// A player built with the web engine names its library (it loads it when a Flash show starts);
// one built without it, as the portable player is, skips Flash items.
bool PlaysFlash(const std::filesystem::path& player) {
  std::ifstream in(player, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return bytes.find("libwebkit2gtk-") != std::string::npos;
}

}  // namespace

std::filesystem::path DefaultFlashPlayerFolder() { return SaverkitPath().parent_path() / kFolderName; }

std::optional<std::filesystem::path> FlashPlayerBlockFor(const TManifest& manifest, const std::filesystem::path& player,
                                                         const TFlashPlayerChoice& choice,
                                                         const std::filesystem::path& staging) {
  if (choice.None) return std::nullopt;
  const bool movies = std::any_of(manifest.Pictures.begin(), manifest.Pictures.end(),
                                  [](const TManifestPicture& p) { return IsFlashExt(p.Entry.Ext); });
  // These conditions hold only for the default choice. A folder named by the user skips them all,
  // so its files are packed even for a show without Flash items or a player that is not an ELF
  // program.
  if (!choice.Given && (!movies || !manifest.Flash.Path.empty() || !IsLinuxPlayer(player))) return std::nullopt;
  if (!choice.Given && !PlaysFlash(player)) {
    std::fprintf(stderr,
                 "saverkit build: warning: the player %s is built without WebKitGTK and skips the show's Flash "
                 "items; --player with the saver built beside saverkit plays them\n",
                 player.string().c_str());
    return std::nullopt;
  }
  const std::filesystem::path folder = choice.Given ? choice.Folder : DefaultFlashPlayerFolder();
  std::error_code error;
  if (!std::filesystem::is_regular_file(folder / kPlayerScript, error)) {
    if (!choice.Given) {
      std::fprintf(stderr, "saverkit build: warning: no Flash player in %s; the saver skips its Flash items\n",
                   folder.string().c_str());
      return std::nullopt;
    }
    throw TManifestError(0, "no Flash player (" + std::string(kPlayerScript) + ") in " + folder.string());
  }
  std::vector<uint8_t> block;
  try {
    // Reading and encoding finish before the output is opened, so a bad folder leaves no
    // half-written block in staging. The encoder's invalid_argument is turned into the
    // TManifestError that callers of this function are told to expect.
    block = EncodeFlashPlayerFiles(ReadPlayerFiles(folder));
  } catch (const std::invalid_argument& bad) {
    throw TManifestError(0, bad.what());
  }
  const std::filesystem::path path = staging / kBlockFileName;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(block.data()), std::streamsize(block.size()));
  if (!out) throw TManifestError(0, "cannot write " + path.string());
  return path;
}

}  // namespace saver
