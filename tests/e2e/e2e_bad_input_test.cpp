// Bad input to the real programs. The player started on a damaged saver (every damage of the fixed
// record that the package reader refuses, a missing or misplaced magic, and the saver cut short at
// many lengths, inside its trailer too) shows the package message with the reason below it, ends
// with status 1 once the message is answered, and leaves nothing in its work folder. Two programs writing the settings
// file at once never leave it half one and half the other, nor lose either one's update.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <span>
#include <thread>

#include "backends/freetype/freetype_font_engine.h"
#include "backends/posix/settings_file_store.h"
#include "e2e_support.h"
#include "package/package_reader.h"
#include "package/package_records.h"
#include "settings/settings.h"
#include "text/windows1252.h"

namespace saver::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int32_t kScreenW = 640, kScreenH = 480;

// How the player lays out a message box: the text at the padding on a light face, the OK button
// below it.
const TFontSpec kMessageFont{"DejaVu Sans", 10, 0};
constexpr int32_t kMessagePadding = 16, kMessageButtonH = 28, kMessageMinWidth = 300;
constexpr uint32_t kMessageFace = 0xFFF0F0F0u;
constexpr char kDefaultTitle[] = "Screen Saver";

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteProgram(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
  fs::permissions(file, fs::perms::owner_all);
}

// Every file under `folder`, by its path inside it.
std::vector<std::string> FilesUnder(const fs::path& folder) {
  std::vector<std::string> files;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    if (!it->is_directory()) files.push_back(fs::relative(it->path(), folder).string());
  }
  return files;
}

// The fixed record at the end of a saver, decoded and put back.
TSCFixedSizeInfo FixedOf(const std::string& saver) {
  const auto* tail = reinterpret_cast<const uint8_t*>(saver.data()) + saver.size() - kPackageTailSize;
  return DecodeFixedSizeInfo(std::span(tail, kFixedSizeInfoSize));
}
std::string WithFixed(std::string saver, const TSCFixedSizeInfo& fixed) {
  const auto record = EncodeFixedSizeInfo(fixed);
  saver.replace(saver.size() - kPackageTailSize, record.size(), reinterpret_cast<const char*>(record.data()),
                record.size());
  return saver;
}

class DamagedSaver : public ::testing::Test {
 protected:
  void SetUp() override {
    WritePicture(Home() / "red.png", 64, 48, 0xFFFF0000u);
    WritePicture(Home() / "blue.png", 32, 32, 0xFF0000FFu);
    // A second of silence as the built-in melody, so the package has a music block too.
    const std::string wavHead = std::string("RIFF\x24\x1f\0\0WAVEfmt \x10\0\0\0", 20) +
                                std::string("\x01\0\x01\0\x40\x1f\0\0\x40\x1f\0\0\x01\0\x08\0", 16) +
                                std::string("data\0\x1f\0\0", 8);
    WriteText(Home() / "m.wav", wavHead + std::string(7936, '\x80'));
    BuildSaver(Home(), R"(strings = ["Damaged Saver", "1.0", "https://example.org"]
[fixed]
Seconds = 1

[[pictures]]
file = "red.png"
CaptionText = "Red"

[[pictures]]
file = "blue.png"

[[music]]
file = "m.wav"
)",
               Home() / "good.scr");
    FGood = ReadAll(Home() / "good.scr");
    ASSERT_GT(FGood.size(), size_t(kPackageTailSize));
  }

  // The package message with the reason below it, as the player draws it, with the same font
  // engine.
  void ExpectMessage(const std::string& reason) {
    const std::string text = PackageMessage("System") + "\r\n\r\n" + EncodeWindows1252Lossy(reason);
    const TTextExtent extent = FFonts->TextExtent(kMessageFont, text);
    FMessageText = TBitmap32(extent.Width, extent.Height);
    FMessageText.Clear(kMessageFace);
    FFonts->RenderText(FMessageText, 0, 0, text, kMessageFont, Color32(0x10, 0x10, 0x10), true);
    FMessageSize = {std::max(kMessageMinWidth, extent.Width + 2 * kMessagePadding),
                    3 * kMessagePadding + extent.Height + kMessageButtonH};
  }
  void TearDown() override { FScreen.KeepLastShotOfAFailure(); }

  const fs::path& Home() const { return FHome.Path(); }

  // The id of the one visible window titled `title`, once there is one (the main form has the
  // same title but is never shown).
  std::optional<uint64_t> WaitForWindow(const std::string& title, TChild& child) {
    std::optional<uint64_t> found;
    PollUntil(10s, [&] {
      if (!child.Running()) return true;
      const std::string command =
          "DISPLAY=" + X.Display() + " xdotool search --onlyvisible --name '^" + title + "$' 2>/dev/null";
      std::FILE* pipe = popen(command.c_str(), "r");
      if (!pipe) return false;
      char line[64];
      std::vector<uint64_t> ids;
      while (std::fgets(line, sizeof line, pipe)) ids.push_back(std::strtoull(line, nullptr, 10));
      pclose(pipe);
      if (ids.size() == 1) found = ids[0];
      return found.has_value();
    });
    return found;
  }

  // Whether the window shows the package message, drawn as the player draws it.
  ::testing::AssertionResult ShowsThePackageMessage(uint64_t window) {
    TBitmap32 shot;
    int32_t differing = -1;
    // The box may be mapped a moment before its first paint.
    PollUntil(5s, [&] {
      shot = FScreen.Shot(window);
      if (shot.Width() != FMessageSize.X || shot.Height() != FMessageSize.Y) return false;
      differing = 0;
      for (int32_t y = 0; y < FMessageText.Height(); ++y)
        for (int32_t x = 0; x < FMessageText.Width(); ++x)
          if (!Near(shot.Pixel(kMessagePadding + x, kMessagePadding + y), FMessageText.Pixel(x, y))) ++differing;
      return differing == 0;
    });
    if (shot.Width() != FMessageSize.X || shot.Height() != FMessageSize.Y)
      return ::testing::AssertionFailure() << "the message window is " << shot.Width() << " x " << shot.Height()
                                           << ", the package message needs " << FMessageSize.X << " x "
                                           << FMessageSize.Y;
    if (differing > 0)
      return ::testing::AssertionFailure() << differing << " pixels of the text differ from the package message";
    return ::testing::AssertionSuccess();
  }

  // Runs the full-screen saver made of `bytes` in a folder of its own and expects the refusal.
  void ExpectRefused(const std::string& name, const std::string& bytes) {
    SCOPED_TRACE(name);
    const fs::path home = Home() / ("run-" + std::to_string(FRuns++));
    fs::create_directories(home);
    const fs::path saver = home / "damaged.scr", output = home / "output.txt";
    WriteProgram(saver, bytes);
    const TEnvironment env = IsolatedEnv(X, home);
    TChild child({saver.string(), "/s"}, env, false, output);
    ASSERT_GT(child.Pid(), 0);

    const std::optional<uint64_t> box = WaitForWindow(kDefaultTitle, child);
    ASSERT_TRUE(box) << "no message; the player " << (child.Running() ? "still runs" : "ended") << ":\n"
                     << ReadAll(output);
    // The reason is on standard error, written before the box shows, and in the box below the
    // package's own message.
    const std::string said = ReadAll(output), prefix = saver.string() + ": ";
    const size_t at = said.find(prefix);
    ASSERT_NE(at, std::string::npos) << said;
    const size_t end = said.find('\n', at);
    ExpectMessage(said.substr(at + prefix.size(), end == std::string::npos ? end : end - at - prefix.size()));
    EXPECT_TRUE(ShowsThePackageMessage(*box));
    EXPECT_FALSE(child.WaitFor(200ms)) << "the message did not wait for an answer";
    // Keys go to the window under the pointer: there is no window manager to give focus.
    FScreen.Xdotool({"mousemove", "--window", std::to_string(*box), "20", "20"});
    FScreen.Xdotool({"key", "Return"});
    const std::optional<int> status = child.WaitFor(5s);
    ASSERT_TRUE(status) << "the player still runs after its message was answered";
    EXPECT_EQ(*status, 1);
    // Whoever started it from a shell learns why, on a line of its own.
    EXPECT_NE(ReadAll(output).find(saver.string() + ": "), std::string::npos) << ReadAll(output);
    EXPECT_EQ(FilesUnder(home / "tmp"), std::vector<std::string>{}) << "work files were left behind";
    EXPECT_EQ(FilesUnder(home / "config"), std::vector<std::string>{}) << "settings were written";
  }

  TXvfb X{kScreenW, kScreenH};
  TTempFolder FHome;
  TScreenWatcher FScreen{X, fs::path(SAVER_BINARY_DIR) / "tests" / "e2e" / "failed"};
  std::string FGood;
  std::unique_ptr<TFontEngine> FFonts = CreateFreeTypeFontEngine();
  TBitmap32 FMessageText;
  TPoint FMessageSize;
  int FRuns = 0;
};

TEST_F(DamagedSaver, EveryDamageOfTheRecordsIsRefusedWithThePackageMessage) {
  const TSCFixedSizeInfo fixed = FixedOf(FGood);
  ASSERT_EQ(fixed.PictureCount, 2);
  ASSERT_EQ(fixed.MusicCount, 1);
  ASSERT_GT(fixed.PreviewSize, 0);
  const int32_t fileSize = int32_t(FGood.size());
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  struct TCase {
    const char* Name;
    std::function<void(TSCFixedSizeInfo&)> Damage;
  };
  const TCase cases[] = {
      {"PackageSize below the tail", [](auto& f) { f.PackageSize = kPackageTailSize - 1; }},
      {"PackageSize negative", [](auto& f) { f.PackageSize = -1; }},
      {"PackageSize beyond the file", [&](auto& f) { f.PackageSize = fileSize + 1; }},
      {"negative count", [](auto& f) { f.PictureCount = -1; }},
      {"negative music count", [](auto& f) { f.MusicCount = -3; }},
      {"negative block size", [](auto& f) { f.PreviewSize = -500; }},
      {"negative unpacked size", [](auto& f) { f.LogoSize = -1; }},
      {"directory larger than its block", [](auto& f) { f.PictureCount = 1000000; }},
      {"huge count in a huge block",
       [](auto& f) {
         f.PictureCount = kMax / kPictureEntrySize + 1;
         f.PicturesSize = kMax;
       }},
      {"music directory larger than its block", [](auto& f) { f.MusicCount = 2; }},
      {"blocks past the package", [](auto& f) { f.StringsSize += 1; }},
      {"block sizes overflowing 32 bits", [](auto& f) { f.FlashSize = kMax; f.BannerSize = kMax; }},
      {"texts past their block", [](auto& f) { f.StringsSize -= 1; }},
  };
  for (const TCase& c : cases) {
    TSCFixedSizeInfo damaged = fixed;
    c.Damage(damaged);
    ExpectRefused(c.Name, WithFixed(FGood, damaged));
  }
  std::string noMagic = FGood;
  noMagic.back() = char(noMagic.back() ^ 0x20);
  ExpectRefused("the magic changed", noMagic);
  ExpectRefused("the magic one byte early", FGood + "x");
}

TEST_F(DamagedSaver, ASaverCutShortAnywhereInItsPackageIsRefused) {
  const int64_t size = int64_t(FGood.size());
  const int64_t packageStart = size - FixedOf(FGood).PackageSize;
  const int64_t trailerStart = size - kPackageTailSize;
  ASSERT_GT(packageStart, 0);
  ASSERT_LT(packageStart, trailerStart);
  // Thirty cuts spread over the package's blocks (the first leaves the player alone), ten inside
  // the trailer down to its last byte.
  std::vector<int64_t> cuts;
  for (int64_t k = 0; k < 30; ++k) cuts.push_back(packageStart + (trailerStart - packageStart) * k / 30);
  for (int64_t k = 0; k < 10; ++k) cuts.push_back(trailerStart + (kPackageTailSize - 1) * k / 9);
  for (int64_t cut : cuts) {
    ExpectRefused("cut to " + std::to_string(cut) + " of " + std::to_string(size) + " bytes",
                  FGood.substr(0, size_t(cut)));
    if (HasFatalFailure()) return;
  }
}

// ---- the settings file written by two programs at once ----

constexpr char kSharedSaver[] = "Shared Saver";
constexpr int32_t kWriterTag = 1000000;

// The settings a writer stores with its n-th update: every value says which writer and which
// update, and the effect text makes the file a few kilobytes long.
TSettings WriterValues(int writer, int n) {
  TSettings s;
  s.Seconds = writer * kWriterTag + n;
  s.Stretch = writer;
  s.DisplayOrder = n % 3;
  s.DesktopStart = writer == 1;
  s.Loop = writer != 1;
  s.Mute = n % 2 == 0;
  s.ShuffleMelody = writer == 2;
  s.Effect = std::string(size_t(1000 + n % 500), char(writer == 1 ? 1 : 120));
  s.EffectSpeed = 1 + n % 10;
  s.PlayOneRandom = writer == 1;
  s.ExitMouseMove = writer == 2;
  s.ExitMouseButton = n % 2 == 1;
  s.ExitKeyboard = writer == 1;
  s.ExitESC = writer == 2;
  s.UseCustomPlaylist = n % 2 == 0;
  s.DisableTwoMonitors = writer == 1;
  return s;
}

std::string OwnSaver(int writer) { return "Saver " + std::to_string(writer); }

// A writer process: `updates` times its own saver's settings, then the shared saver's.
pid_t StartWriter(const fs::path& file, int writer, int updates) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  int status = 0;
  try {
    TSettingsFileStore store(file);
    for (int n = 1; n <= updates; ++n) {
      WriteSettings(store, OwnSaver(writer), WriterValues(writer, n));
      WriteSettings(store, kSharedSaver, WriterValues(writer, n));
    }
  } catch (...) {
    status = 1;
  }
  _exit(status);
}

// The update that left a saver's settings as they are in `store`, when they are all of one
// update of one writer.
std::optional<std::pair<int, int>> WhoWrote(TSettingsStore& store, const std::string& saver) {
  const TSettings read = ReadSettings(store, saver, TSettings{});
  const int writer = read.Seconds / kWriterTag, n = read.Seconds % kWriterTag;
  if ((writer != 1 && writer != 2) || n < 1 || !(read == WriterValues(writer, n))) return std::nullopt;
  return std::make_pair(writer, n);
}

// Checks one look at the settings file, as a reader that takes no lock sees it.
::testing::AssertionResult WholeFile(const std::string& text, const fs::path& scratch) {
  TSettingsTree tree;
  if (const size_t bad = ParseSettingsText(text, tree); bad > 0)
    return ::testing::AssertionFailure() << bad << " lines cannot be read in\n" << text;
  if (FormatSettingsText(tree) != text)
    return ::testing::AssertionFailure() << "not a file as the store writes one:\n" << text;
  std::ofstream(scratch, std::ios::binary | std::ios::trunc) << text;
  TSettingsFileStore store(scratch);
  for (const std::string& saver : {OwnSaver(1), OwnSaver(2), std::string(kSharedSaver)}) {
    if (tree.KeyExists(SettingsKeyPath(saver)) && !WhoWrote(store, saver))
      return ::testing::AssertionFailure() << "the settings of " << saver << " mix updates:\n" << text;
  }
  return ::testing::AssertionSuccess();
}

TEST(SettingsWrittenAtOnce, TwoWritersNeverLeaveAHalfWrittenFileNorLoseAnUpdate) {
  TTempFolder home;
  constexpr int kRounds = 8, kUpdates = 60;
  int64_t looks = 0;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const fs::path folder = home.Path() / ("round-" + std::to_string(round)) / "config";
    const fs::path file = folder / "settings";
    const pid_t first = StartWriter(file, 1, kUpdates), second = StartWriter(file, 2, kUpdates);
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    // Meanwhile, look at the file again and again, as a player that starts reads it.
    int statusFirst = -1, statusSecond = -1;
    bool failed = false;
    while (statusFirst < 0 || statusSecond < 0) {
      int raw = 0;
      if (statusFirst < 0 && waitpid(first, &raw, WNOHANG) == first) statusFirst = raw;
      if (statusSecond < 0 && waitpid(second, &raw, WNOHANG) == second) statusSecond = raw;
      if (failed || !fs::exists(file)) continue;
      ++looks;
      const ::testing::AssertionResult whole = WholeFile(ReadAll(file), home.Path() / "look");
      EXPECT_TRUE(whole);
      failed = !whole;
    }
    ASSERT_TRUE(WIFEXITED(statusFirst) && WEXITSTATUS(statusFirst) == 0) << "the first writer failed";
    ASSERT_TRUE(WIFEXITED(statusSecond) && WEXITSTATUS(statusSecond) == 0) << "the second writer failed";

    // At the end each writer's last update of its own saver is there, the shared saver holds the
    // last update of one of them, and no temporary or damaged copy is left.
    const std::string text = ReadAll(file);
    EXPECT_TRUE(WholeFile(text, home.Path() / "look"));
    TSettingsFileStore store(file);
    EXPECT_EQ(WhoWrote(store, OwnSaver(1)), std::make_pair(1, kUpdates));
    EXPECT_EQ(WhoWrote(store, OwnSaver(2)), std::make_pair(2, kUpdates));
    const auto shared = WhoWrote(store, kSharedSaver);
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared->second, kUpdates);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"settings", "settings.lock"}));
  }
  EXPECT_GT(looks, kRounds) << "the file was hardly looked at while it was written";
}

}  // namespace
}  // namespace saver::e2e
