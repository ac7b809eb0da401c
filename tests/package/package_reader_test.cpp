/*
 * Builds screen saver files in a temporary folder and reads them back, checking that the positions
 * the reader computes lead to the bytes that were put in. A package follows the player and ends in
 * a tail of 230 bytes, a fixed record and the magic, so reading begins at the file's end and works
 * back to the package start. From there the block sizes in the record give each block's start.
 * Other tests damage the record, an entry or a text: sizes that contradict each other must throw
 * TPackageError, while a single item pointing outside the file must only extract as empty.
 */
#include "package/package_reader.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>

#include "package/item_access.h"
#include "package/manifest.h"
#include "package/package_writer.h"
#include "package/test_support.h"

namespace saver {
namespace {

using test::AddInput;
using test::BuildTestSaver;
using test::PatchFixed;
using test::RandomBytes;
using test::ReadFile;
using test::TTempFolder;
using test::WriteFile;

const std::filesystem::path kExampleDir = std::filesystem::path(SAVER_TEST_DATA_DIR) / "package" / "example";

// The worked example: 15 JPEG pictures and a preview picture after a player of 1,192,960 bytes.
TEST(PackageReader, WorkedExampleRebuiltAndReadBack) {
  TTempFolder dir;
  // Only the player's length matters here: the package is appended straight after it, so these
  // 1192960 bytes become the expected Start.
  WriteFile(dir / "player", RandomBytes(1192960, 1));
  const TManifest manifest = LoadManifest(kExampleDir / "manifest.toml");
  BuildSaver(manifest, dir / "player", dir / "example.scr");

  const TPackage p = ReadPackage((dir / "example.scr").string());
  EXPECT_EQ(p.Start, 1192960);
  EXPECT_EQ(p.FileSize - p.Start, p.Fixed.PackageSize);
  EXPECT_EQ(p.Fixed.FlashSize, 0);
  EXPECT_EQ(p.Fixed.MusicCount, 0);
  EXPECT_EQ(p.Fixed.PreviewSize, 68150);
  EXPECT_EQ(p.BlockStart(TPackageBlock::Preview), p.Start);
  EXPECT_EQ(p.BlockStart(TPackageBlock::Pictures), p.Start + 68150);
  ASSERT_EQ(p.Fixed.PictureCount, 15);
  ASSERT_EQ(p.Pictures.size(), 15u);
  // Picture offsets count from the package start, not from the pictures block: 68150 bytes of
  // preview plus 15 entries of 840 bytes give 80750.
  EXPECT_EQ(p.Pictures[0].Offset, 80750);  // the 15 entries take 12,600 bytes
  EXPECT_EQ(p.Pictures[0].Ext, ".jpg");
  EXPECT_EQ(p.Pictures[0].Size, int32_t(std::filesystem::file_size(kExampleDir / "picture01.jpg")));
  EXPECT_GT(p.Pictures[0].PackedSize, 0);
  int64_t dataSize = 0;
  // Adding up PackedSize gives the block's data only because no picture here is stored plain; a
  // plain item has PackedSize 0 and its length in Size.
  for (const TSCPictureEntry& e : p.Pictures) dataSize += e.PackedSize;
  EXPECT_EQ(p.Fixed.PicturesSize, 12600 + dataSize);
  EXPECT_EQ(p.BlockStart(TPackageBlock::Strings), p.Start + 68150 + p.Fixed.PicturesSize);
  // 18 strings cost 36 length bytes, which leaves 65 bytes of text.
  EXPECT_EQ(p.Fixed.StringsSize, 101);
  // The last 230 bytes are the tail: the fixed record of 220 bytes and the 10 bytes of the magic.
  EXPECT_EQ(p.Fixed.PackageSize, 68150 + p.Fixed.PicturesSize + 101 + 230);
  EXPECT_EQ(p.Strings.Strings[0], "My Screen Saver");
  EXPECT_EQ(p.Fixed.Seconds, 5);
  EXPECT_EQ(p.Fixed.DisplayOrder, 1);
  EXPECT_EQ(p.Fixed.EffectSpeed, 10);
  EXPECT_EQ(p.Fixed.LogoPosition, 4);
  EXPECT_EQ(p.Fixed.LogoMarginX, 20);
  EXPECT_EQ(p.Fixed.LogoMarginY, 20);
  EXPECT_EQ(p.Fixed.LogoTransparentColor, 0x1FFFFFFF);

  // The computed positions lead to the right bytes.
  const std::string file = ReadFile(dir / "example.scr");
  EXPECT_EQ(file.substr(size_t(p.Start), 68150), ReadFile(kExampleDir / "preview.bmp"));
  EXPECT_EQ(file.substr(file.size() - 10), "Kovaltrine");
  // The last picture is the strictest check, as its offset depends on the packed sizes of the 14
  // before it.
  const std::string target = (dir / "picture").string();
  ExtractItem(p, PictureSource(p, p.Pictures[14]), target);
  EXPECT_EQ(ReadFile(target), ReadFile(kExampleDir / "picture15.jpg"));
}

TEST(PackageReader, EmptyBlocksPutThePicturesAtThePackageStart) {
  TTempFolder dir;
  TManifest m = DefaultManifest();
  m.Pictures.push_back({AddInput(dir, "a.png", RandomBytes(3000, 2)), DefaultPictureEntry()});
  m.Pictures.back().Entry.Ext = ".png";
  m.Strings.Strings[0] = "Saver";
  const TPackage p = ReadPackage(BuildTestSaver(dir, m).string());
  EXPECT_EQ(p.BlockStart(TPackageBlock::Pictures), p.Start);
  EXPECT_EQ(p.BlockStart(TPackageBlock::Strings), p.Start + p.Fixed.PicturesSize);
  EXPECT_EQ(p.Pictures[0].Offset, kPictureEntrySize);
  EXPECT_EQ(p.Strings.Strings[0], "Saver");
  EXPECT_EQ(p.Strings.Strings[1], "");
  // All 18 strings are written, each with 2 length bytes, and only "Saver" adds text: 36 + 5 = 41.
  EXPECT_EQ(p.Fixed.StringsSize, 18 * 2 + 5);
}

TEST(PackageReader, StepByStepReadsWhatStartUpNeeds) {
  TTempFolder dir;
  TManifest m = DefaultManifest();
  m.Strings.Strings[kStringEffectSelection] = "\x01\x02";
  m.Masks.push_back({AddInput(dir, "m.bmp", "BM" + RandomBytes(100, 3)), TSCMaskEntry{}});
  const std::filesystem::path saver = BuildTestSaver(dir, m);

  TPackageReader reader(saver.string());
  EXPECT_TRUE(reader.HasMagic());
  // The tail is read before the blocks, because their counts and positions come from the fixed
  // record.
  EXPECT_EQ(reader.ReadTail().MaskCount, 1);
  EXPECT_EQ(reader.ReadStrings().Strings[kStringEffectSelection], "\x01\x02");
  EXPECT_EQ(reader.ReadMaskEntries().size(), 1u);
  // A count of 0 gives an empty list, not an error.
  EXPECT_TRUE(reader.ReadPictureEntries().empty());

  // The tail alone fills Fixed and Start; the mask is counted, but its entry is not loaded.
  const TPackage tail = ReadPackageTail(saver.string());
  EXPECT_EQ(tail.Fixed.MaskCount, 1);
  EXPECT_TRUE(tail.Masks.empty());
  EXPECT_EQ(tail.Start, 4096);
}

TEST(PackageReader, AFileWithoutThePackageIsRefused) {
  TTempFolder dir;
  struct TCase {
    const char* Name;
    std::string Bytes;
  };
  // The magic must be the very last bytes of the file, and a whole tail must fit: the 10 bytes of
  // the magic alone are refused, and so is a magic followed by one more byte.
  const TCase cases[] = {
      {"empty file", ""},
      {"shorter than the tail", "Kovaltrine"},
      {"no magic", RandomBytes(5000, 4)},
      {"magic one byte early", RandomBytes(5000, 4) + "Kovaltrine" + "x"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteFile(dir / "file", c.Bytes);
    EXPECT_THROW(ReadPackage((dir / "file").string()), TPackageError);
  }
  EXPECT_THROW(ReadPackage((dir / "missing").string()), TPackageError);
}

// A sound package whose fixed record is then damaged in one way.
TEST(PackageReader, ContradictorySizesAreACorruptPackage) {
  TTempFolder dir;
  TManifest m = DefaultManifest();
  m.Preview = AddInput(dir, "p.bmp", RandomBytes(500, 5), false);
  m.Pictures.push_back({AddInput(dir, "a.jpg", RandomBytes(2000, 6)), DefaultPictureEntry()});
  m.Music.push_back({AddInput(dir, "m.mid", RandomBytes(300, 7)), TSCMusicEntry{0, 0, 0, ".mid"}});
  m.Strings.Strings[0] = "Name";
  const std::filesystem::path good = BuildTestSaver(dir, m);
  const int64_t fileSize = int64_t(std::filesystem::file_size(good));
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

  struct TCase {
    const char* Name;
    std::function<void(TSCFixedSizeInfo&)> Damage;
  };
  // Several cases sit just past a limit. 229 is one less than the tail. kMax / 840 + 1 is 2556529
  // entries, or 2147484360 bytes, which no longer fits in 32 bits, so the directory check needs
  // wider arithmetic. Two blocks of kMax add up to 2^32 - 2, so a 32-bit sum would wrap to 2 below
  // the true total and seem to fit. Taking 1 from StringsSize keeps the blocks inside the package
  // but cuts the last string's length bytes.
  const TCase cases[] = {
      {"PackageSize below the tail", [](auto& f) { f.PackageSize = 229; }},
      {"PackageSize negative", [](auto& f) { f.PackageSize = -1; }},
      {"PackageSize beyond the file", [&](auto& f) { f.PackageSize = int32_t(fileSize + 1); }},
      {"negative count", [](auto& f) { f.PictureCount = -1; }},
      {"negative music count", [](auto& f) { f.MusicCount = -3; }},
      {"negative block size", [](auto& f) { f.PreviewSize = -500; }},
      {"negative unpacked size", [](auto& f) { f.LogoSize = -1; }},
      {"directory larger than its block", [](auto& f) { f.PictureCount = 1000000; }},
      {"huge count in a huge block", [](auto& f) { f.PictureCount = kMax / 840 + 1; f.PicturesSize = kMax; }},
      {"music directory larger than its block", [](auto& f) { f.MusicCount = 2; }},
      {"blocks past the package", [](auto& f) { f.StringsSize += 1; }},
      {"block sizes overflowing 32 bits", [](auto& f) { f.FlashSize = kMax; f.BannerSize = kMax; }},
      {"texts past their block", [](auto& f) { f.StringsSize -= 1; }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::filesystem::path damaged = dir / "damaged.scr";
    // Each case starts from a fresh copy, so that damage does not add up; the overwrite option is
    // needed from the second case on, when the target already exists.
    std::filesystem::copy_file(good, damaged, std::filesystem::copy_options::overwrite_existing);
    PatchFixed(damaged, c.Damage);
    EXPECT_THROW(ReadPackage(damaged.string()), TPackageError);
  }
  // The undamaged file still reads, so the refusals above come from the damage alone.
  EXPECT_NO_THROW(ReadPackage(good.string()));
}

TEST(PackageReader, ItemsPointingOutsideTheFileStillReadAndExtractNothing) {
  TTempFolder dir;
  TManifest m = DefaultManifest();
  m.Pictures.push_back({AddInput(dir, "a.jpg", RandomBytes(2000, 8)), DefaultPictureEntry()});
  const std::filesystem::path saver = BuildTestSaver(dir, m);
  TPackage p = ReadPackage(saver.string());
  // Point the entry far beyond the end of the file.
  TSCPictureEntry entry = p.Pictures[0];
  // The offset is still a positive 32-bit number, but adding the package start of 4096 passes the
  // 32-bit maximum, so the position has to be computed in 64 bits.
  entry.Offset = 0x7FFFFF00;
  std::string bytes = ReadFile(saver);
  const auto record = EncodePictureEntry(entry);
  // The first entry opens the pictures block, and the new record has the same 840 bytes, so
  // nothing after it moves.
  bytes.replace(size_t(p.BlockStart(TPackageBlock::Pictures)), record.size(),
                reinterpret_cast<const char*>(record.data()), record.size());
  WriteFile(saver, bytes);

  p = ReadPackage(saver.string());
  ASSERT_EQ(p.Pictures[0].Offset, 0x7FFFFF00);
  const std::string target = (dir / "SSIMG.jpg").string();
  // The target is filled beforehand to show that a failed extraction empties it; otherwise an
  // earlier item's picture could be shown in its place.
  WriteFile(target, "stale picture of an earlier item");
  ExtractItem(p, PictureSource(p, p.Pictures[0]), target);
  EXPECT_EQ(ReadFile(target), "");
}

TEST(PackageReader, ReadPackageStringStaysInsideItsLimit) {
  // The literal is split because a \x escape takes in all hex digits that follow, and "abc" are
  // hex digits. The length 11 is given because the data holds NULs.
  std::istringstream in(std::string("\x00\x00\x03\x00" "abc" "\x05\x00" "xy", 11));
  EXPECT_EQ(ReadPackageString(in, 11), "");
  EXPECT_EQ(in.tellg(), 2);  // an empty string still takes its two length bytes
  EXPECT_EQ(ReadPackageString(in, 11), "abc");
  EXPECT_THROW(ReadPackageString(in, 11), TPackageError);  // claims 5 bytes, 2 remain

  // All 5 bytes are in the stream, so it is the limit of 4 that refuses the string, not the end of
  // the data.
  std::istringstream limited(std::string("\x03\x00" "abc", 5));
  EXPECT_THROW(ReadPackageString(limited, 4), TPackageError);
}

}  // namespace
}  // namespace saver
