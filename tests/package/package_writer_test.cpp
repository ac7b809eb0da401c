/*
 * Builds savers from manifests and checks the written file, mostly by reading it back with the
 * package reader. One test puts an item in each group and compares every extracted item with its
 * input. The rest cover a player that already carries a package, progress reports and execute
 * permissions, and failed builds. A build that fails must leave an earlier output as it was and no
 * partial file behind, and an error in an input must name its manifest line.
 */
#include "package/package_writer.h"

#include <gtest/gtest.h>

#include <map>

#include "package/item_access.h"
#include "package/package_reader.h"
#include "package/test_support.h"

namespace saver {
namespace {

using test::AddInput;
using test::BuildTestSaver;
using test::RandomBytes;
using test::ReadFile;
using test::TTempFolder;
using test::WriteFile;

// Every group of the layout, each item extracted back through the reader's positions.
TEST(PackageWriter, EveryGroupComesBackThroughTheReader) {
  TTempFolder dir;
  TManifest m = DefaultManifest();
  std::map<std::string, std::string> inputs;
  // Makes an input of twice the given size, half random bytes and half 'z', so that packing has
  // something to shrink. The seed grows with the number of inputs, so contents differ and a mix-up
  // of two items shows up in the comparison.
  auto input = [&](const std::string& name, size_t size, bool packed = true) {
    inputs[name] = RandomBytes(size, uint32_t(inputs.size() + 20)) + std::string(size, 'z');
    return AddInput(dir, name, inputs[name], packed);
  };
  m.Flash = input("control.ocx", 700, false);
  m.Preview = input("preview.bmp", 800, false);
  m.Banner = input("banner.bmp", 900, false);
  m.ExitBanner = input("exit.gif", 1000);
  m.Fixed.ExitBannerExt = ".gif";
  m.Logo = input("logo.png", 1100);
  m.Fixed.LogoExt = ".png";
  m.Background = input("back.jpg", 1200);
  m.Fixed.BackPictureExt = ".jpg";
  m.Pictures.push_back({input("one.jpg", 1300), DefaultPictureEntry()});
  m.Pictures.push_back({input("two.avi", 1400, false), DefaultPictureEntry()});
  m.Pictures[1].Entry.CaptionText = "caption";
  // The zeros for offset and sizes are placeholders: the writer fills them in, as the offset of
  // the first music entry below shows.
  m.Masks.push_back({input("mask.png", 1500), TSCMaskEntry{0, 0, 0, 1}});
  m.Sounds.push_back({input("ding.wav", 1600), TSCSoundEntry{0, 0, 0, ".wav"}});
  m.Sounds.push_back({input("dong.wav", 1700, false), TSCSoundEntry{0, 0, 0, ".wav"}});
  m.Music.push_back({input("a.mid", 1800), TSCMusicEntry{0, 0, 0, ".mid"}});
  m.Music.push_back({input("b.mp3", 1900, false), TSCMusicEntry{0, 0, 0, ".mp3"}});
  m.Strings.Strings[0] = "All";

  const TPackage p = ReadPackage(BuildTestSaver(dir, m).string());
  EXPECT_EQ(p.Start, 4096);
  EXPECT_EQ(p.Fixed.FlashSize, 1400);
  EXPECT_EQ(p.Fixed.PreviewSize, 1600);
  // The size fields give the unpacked length, 2 * 1000 here, although this item is packed.
  EXPECT_EQ(p.Fixed.ExitBannerSize, 2000);
  EXPECT_EQ(p.Fixed.LogoExt, ".png");
  // PackedSize 0 marks an item stored as it is; its length in the file is then Size.
  EXPECT_EQ(p.Pictures[1].PackedSize, 0);
  EXPECT_EQ(p.Pictures[1].Size, 2800);
  EXPECT_EQ(p.Pictures[1].CaptionText, "caption");
  EXPECT_EQ(p.Masks[0].MaskFormat, 1);
  EXPECT_EQ(p.Music[0].Offset, 2 * kMusicEntrySize);  // counted from the music block
  EXPECT_EQ(p.Fixed.PackageSize, p.BlockStart(TPackageBlock::Strings) - p.Start + p.Fixed.StringsSize + 230);

  struct TCase {
    std::string Input;
    TItemSource Source;
  };
  const TCase cases[] = {
      {"control.ocx", FlashSource(p)},
      {"preview.bmp", PreviewSource(p)},
      {"banner.bmp", BannerSource(p)},
      {"exit.gif", ExitBannerSource(p)},
      {"logo.png", LogoSource(p)},
      {"back.jpg", BackgroundSource(p)},
      {"one.jpg", PictureSource(p, p.Pictures[0])},
      {"two.avi", PictureSource(p, p.Pictures[1])},
      {"mask.png", MaskSource(p, p.Masks[0])},
      {"ding.wav", EnterSoundSource(p, p.EnterSounds[0])},
      {"dong.wav", EnterSoundSource(p, p.EnterSounds[1])},
      {"a.mid", MusicSource(p, p.Music[0])},
      {"b.mp3", MusicSource(p, p.Music[1])},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Input);
    const std::string target = (dir / "out").string();
    // CopyItem is called directly to get its status, which tells a complete copy from one cut
    // short.
    EXPECT_EQ(CopyItem(p.FilePath, target, c.Source.Packed, c.Source.Size, c.Source.PackedSize, c.Source.Position),
              TExtractStatus::Complete);
    EXPECT_EQ(ReadFile(target), inputs[c.Input]);
  }
}

TEST(PackageWriter, APlayerThatCarriesAPackageHasItReplaced) {
  TTempFolder dir;
  TManifest first = DefaultManifest();
  first.Pictures.push_back({AddInput(dir, "a.jpg", RandomBytes(50000, 1)), DefaultPictureEntry()});
  const std::filesystem::path built = BuildTestSaver(dir, first, 9000);

  TManifest second = DefaultManifest();
  second.Strings.Strings[0] = "Second";
  // The finished saver serves as the player; only its first 9000 bytes may be copied, or the old
  // package would stay buried in the new file and move PackageStart.
  const TBuildResult result = BuildSaver(second, built, dir / "again.scr");
  EXPECT_EQ(result.PackageStart, 9000);
  EXPECT_EQ(PlayerLength(built), 9000);
  const std::string again = ReadFile(dir / "again.scr");
  EXPECT_EQ(again.size(), size_t(9000 + result.Fixed.PackageSize));
  EXPECT_EQ(again.substr(0, 9000), ReadFile(dir / "player.bin"));
  const TPackage p = ReadPackage((dir / "again.scr").string());
  EXPECT_EQ(p.Strings.Strings[0], "Second");
  EXPECT_EQ(p.Fixed.PictureCount, 0);

  // A player ending in the magic over a damaged record is refused, not built upon.
  test::PatchFixed(built, [](TSCFixedSizeInfo& f) { f.PackageSize = -4; });
  // Without a sound PackageSize there is no telling where the player ends, so the build stops and
  // leaves no output.
  EXPECT_THROW(BuildSaver(second, built, dir / "third.scr"), TBuildError);
  EXPECT_FALSE(std::filesystem::exists(dir / "third.scr"));
}

TEST(PackageWriter, OutputIsExecutableAndReportsProgress) {
  TTempFolder dir;
  TManifest m = DefaultManifest();
  m.Pictures.push_back({AddInput(dir, "a.jpg", RandomBytes(2000000, 2)), DefaultPictureEntry()});
  WriteFile(dir / "player", "player");
  int64_t lastDone = 0, lastTotal = 0, calls = 0;
  BuildSaver(m, dir / "player", dir / "out.scr", [&](int64_t done, int64_t total) {
    // Progress may repeat a value but must not go back.
    EXPECT_GE(done, lastDone);
    lastDone = done;
    lastTotal = total;
    ++calls;
  });
  // The total counts input bytes before packing: 2000000 of the picture and the 6 of "player".
  EXPECT_EQ(lastTotal, 2000000 + 6);
  EXPECT_EQ(lastDone, lastTotal);
  // There are only two inputs, so more than 3 calls means that progress is also reported within
  // the large one.
  EXPECT_GT(calls, 3);
  // The variable has the same name as the enum type. This works because a name before :: is looked
  // up as a type or namespace only, while perms by itself means the variable.
  const auto perms = std::filesystem::status(dir / "out.scr").permissions();
  using std::filesystem::perms;
  EXPECT_NE(perms & perms::owner_exec, perms::none);
  EXPECT_NE(perms & perms::others_exec, perms::none);
}

TEST(PackageWriter, AFailedBuildLeavesTheOldOutputAndNoPartialFile) {
  TTempFolder dir;
  WriteFile(dir / "player", "player");
  WriteFile(dir / "out.scr", "the previous saver");
  struct TCase {
    const char* Name;
    std::function<TManifest()> Make;
    int Line;
  };
  const TCase cases[] = {
      {"missing input", [&] {
         TManifest m = DefaultManifest();
         m.Pictures.push_back({AddInput(dir, "ok.jpg", RandomBytes(700000, 3)), DefaultPictureEntry()});
         m.Pictures.push_back({TManifestFile{dir / "missing.jpg", 12, true}, DefaultPictureEntry()});
         return m;
       }, 12},
      {"empty input", [&] {
         TManifest m = DefaultManifest();
         m.Logo = AddInput(dir, "empty.png", "");
         m.Logo.Line = 4;
         return m;
       }, 4},
      {"Ext too long for its field", [&] {
         TManifest m = DefaultManifest();
         m.Pictures.push_back({AddInput(dir, "ok.jpg", "data"), DefaultPictureEntry()});
         m.Pictures[0].File.Line = 7;
         // Eight characters do not fit the 5-byte field. The caller must get a TManifestError with
         // the picture's line, not the bare std::length_error of the record encoder.
         m.Pictures[0].Entry.Ext = ".toolong";
         return m;
       }, 7},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A try block is used in place of EXPECT_THROW because the caught error's Line has to be
    // checked; ADD_FAILURE covers a build that does not throw.
    try {
      BuildSaver(c.Make(), dir / "player", dir / "out.scr");
      ADD_FAILURE() << "built";
    } catch (const TManifestError& error) {
      EXPECT_EQ(error.Line, c.Line);
    }
    // The old saver must survive byte for byte, so a new file may take its place only once it is
    // complete.
    EXPECT_EQ(ReadFile(dir / "out.scr"), "the previous saver");
    for (const auto& file : std::filesystem::directory_iterator(dir.Path()))
      EXPECT_EQ(file.path().string().find(".partial"), std::string::npos) << file.path();
  }
  // A missing player or output folder has no manifest line to point to, so these are reported as
  // TBuildError.
  EXPECT_THROW(BuildSaver(DefaultManifest(), dir / "no-player", dir / "out.scr"), TBuildError);
  EXPECT_THROW(BuildSaver(DefaultManifest(), dir / "player", dir / "no-folder" / "out.scr"), TBuildError);
}

}  // namespace
}  // namespace saver
