/*
 * Checks how items are copied out of a package file, where each group of them lies and what their
 * work files are called. The copy tests build a source of filler, item and filler, run CopyItem or
 * ExtractItem on it, and compare the outcome and the target's bytes, because a short or damaged
 * item can still leave a part that is kept. Two of them lower a limit of the whole process and
 * restore it before they judge the copy. The ItemSources tests compare positions, sizes and names
 * computed from package fields.
 */
#include "package/item_access.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cctype>
#include <csignal>
#include <filesystem>
#include <limits>
#include <map>

#include "backends/headless/fixed_work_folder.h"
#include "package/test_support.h"

namespace saver {
namespace {

using test::Deflate;
using test::DeflatedZeros;
using test::RandomBytes;
using test::ReadFile;
using test::TTempFolder;
using test::WriteFile;

class ItemAccess : public ::testing::Test {
 protected:
  // A source file: `before` filler bytes, the item, then `after` filler bytes.
  std::string Source(const std::string& item, size_t before = 1000, size_t after = 500) {
    // The position given to CopyItem must equal `before`, which is 1000 unless a test passes
    // another. With random filler on both sides, a copy that starts or ends a byte off shows up.
    // Calling Source again replaces the previous file.
    WriteFile(FDir / "source", RandomBytes(before, 11) + item + RandomBytes(after, 12));
    return (FDir / "source").string();
  }
  std::string Target() const { return (FDir / "target").string(); }

  TTempFolder FDir;
};

TEST_F(ItemAccess, StoredItemsLargerThanOneChunkAreCopiedExactly) {
  // Two full chunks and 12345 bytes more, so the copy has to cross chunk borders twice and finish
  // on a partial chunk.
  const std::string item = RandomBytes(size_t(kExtractChunkSize) * 2 + 12345, 1);
  const std::string source = Source(item, 777);
  EXPECT_EQ(CopyItem(source, Target(), false, int64_t(item.size()), int64_t(item.size()), 777), TExtractStatus::Complete);
  EXPECT_EQ(ReadFile(Target()), item);
}

TEST_F(ItemAccess, StoredSizeZeroCopiesTheRestOfTheFile) {
  const std::string item = RandomBytes(3000, 2);
  // No filler follows the item, since a stored size of 0 copies up to the end of the file and
  // would take the filler along.
  const std::string source = Source(item, 100, 0);
  EXPECT_EQ(CopyItem(source, Target(), false, 0, 0, 100), TExtractStatus::Complete);
  EXPECT_EQ(ReadFile(Target()), item);
}

TEST_F(ItemAccess, PackedItemsAreInflated) {
  const std::string item = RandomBytes(200000, 3) + std::string(300000, 'a');
  const std::string packed = Deflate(item);
  const std::string source = Source(packed, 4321);
  EXPECT_EQ(CopyItem(source, Target(), true, int64_t(item.size()), int64_t(packed.size()), 4321),
            TExtractStatus::Complete);
  EXPECT_EQ(ReadFile(Target()), item);
}

TEST_F(ItemAccess, AZlibBombWritesNoMoreThanSize) {
  const std::string bomb = DeflatedZeros(int64_t(64) << 20);  // 64 MiB of zeros in about 64 KiB
  const std::string source = Source(bomb);
  // Size bounds the output, not the stream: writing stops at 4096 bytes while the stream still has
  // data, and that is reported as Truncated.
  EXPECT_EQ(CopyItem(source, Target(), true, 4096, int64_t(bomb.size()), 1000), TExtractStatus::Truncated);
  EXPECT_EQ(ReadFile(Target()), std::string(4096, '\0'));
}

TEST_F(ItemAccess, DataShorterThanSizeGivesAShorterFile) {
  const std::string item = RandomBytes(10000, 4);
  const std::string packed = Deflate(item);
  const std::string source = Source(packed);
  // The stream ends by itself after 10000 of the promised 50000 bytes. The status says Short, and
  // what was unpacked stays in the target.
  EXPECT_EQ(CopyItem(source, Target(), true, 50000, int64_t(packed.size()), 1000), TExtractStatus::Short);
  EXPECT_EQ(ReadFile(Target()), item);
  // A PackedSize that stops inside the stream.
  EXPECT_EQ(CopyItem(source, Target(), true, 10000, int64_t(packed.size()) / 2, 1000), TExtractStatus::Short);
  EXPECT_LT(ReadFile(Target()).size(), item.size());
  EXPECT_EQ(ReadFile(Target()), item.substr(0, ReadFile(Target()).size()));
}

// A lying Size of 2 GiB must not become a buffer of that size: the copy runs within an address
// space limit far below it.
TEST_F(ItemAccess, ALyingSizeAllocatesNothingOfThatSize) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "sanitizers reserve more address space than the limit allows";
#else
  const std::string item = RandomBytes(3 << 20, 5);
  const std::string packed = Deflate(item);
  const std::string source = Source(packed);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_AS, &saved), 0);
  // Lowering the soft limit alone leaves the hard limit as it was, so an unprivileged process may
  // raise it again afterwards.
  rlimit limited = saved;
  limited.rlim_cur = rlim_t(1) << 30;  // 1 GiB, half the claimed size
  ASSERT_EQ(setrlimit(RLIMIT_AS, &limited), 0);
  const TExtractStatus status =
      CopyItem(source, Target(), true, std::numeric_limits<int32_t>::max(), int64_t(packed.size()), 1000);
  // Put back before the checks, because the limit holds for the whole process, later tests
  // included.
  setrlimit(RLIMIT_AS, &saved);
  EXPECT_EQ(status, TExtractStatus::Short);
  EXPECT_EQ(ReadFile(Target()), item);
#endif
}

TEST_F(ItemAccess, DamagedItemsLeaveNoStaleFileForTheirLoaderToRefuse) {
  std::string item;
  // Multiplying by 7919 modulo 1000 gives 500 different numbers (0, 919, 838 and so on), so the
  // text does not pack down to less than the 60 bytes that the next loop reaches into.
  for (int i = 0; i < 500; ++i) item += "line " + std::to_string(i * 7919 % 1000) + "\n";
  std::string damaged = Deflate(item);
  // Bytes 20 to 59 are inverted and the start is left alone, so the zlib header is accepted and
  // the failure comes later, inside the data.
  for (size_t i = 20; i < 60; ++i) damaged[i] = char(~damaged[i]);
  const std::string source = Source(damaged, 1000, 0);
  const int64_t fileSize = 1000 + int64_t(damaged.size());

  struct TCase {
    const char* Name;
    bool Packed;
    int64_t Size, PackedSize, Position;
    TExtractStatus Expected;
  };
  // A start outside the file, on either side, counts as Short and not as an unreadable source. At
  // fileSize - 100 a stored item of 500 bytes finds 100 left, which is Short too. Position 0 lies
  // in the random filler, where no zlib stream starts, hence BadData.
  const TCase cases[] = {
      {"damaged zlib data", true, int64_t(item.size()), int64_t(damaged.size()), 1000, TExtractStatus::BadData},
      {"stored position beyond the end", false, 10, 10, fileSize + 1, TExtractStatus::Short},
      {"packed position beyond the end", true, 10, 10, fileSize + 100, TExtractStatus::Short},
      {"stored item running past the end", false, 500, 500, fileSize - 100, TExtractStatus::Short},
      {"negative position", false, 10, 10, -5, TExtractStatus::Short},
      {"packed position not at a stream", true, 100, 100, 0, TExtractStatus::BadData},
  };
  TPackage package;
  package.FilePath = source;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The old file is longer than each item here (the text has at most 4500 bytes), so a target
    // not cut to its new length would still hold an S.
    WriteFile(Target(), std::string(20000, 'S'));  // the file of an earlier item of the group
    EXPECT_EQ(CopyItem(source, Target(), c.Packed, c.Size, c.PackedSize, c.Position), c.Expected);
    // The player takes what the damaged item gives; its loader refuses it.
    WriteFile(Target(), std::string(20000, 'S'));
    EXPECT_TRUE(ExtractItem(package, TItemSource{c.Position, c.Packed, c.Size, c.PackedSize}, Target()));
    EXPECT_EQ(ReadFile(Target()).find('S'), std::string::npos);
  }
  EXPECT_EQ(CopyItem((FDir / "missing").string(), Target(), false, 10, 10, 0), TExtractStatus::SourceUnreadable);
  EXPECT_EQ(CopyItem(source, (FDir / "no-folder" / "t").string(), false, 10, 10, 0), TExtractStatus::TargetUnwritable);
}

// A copy that cannot be written whole (a full disk) is not used: the player skips the item, says
// why, and leaves no part of it behind.
TEST_F(ItemAccess, ACopyThatCannotBeWrittenWholeIsSkippedWithItsReason) {
  const std::string item = RandomBytes(200000, 9);
  TPackage package;
  package.FilePath = Source(item, 100);
  const TItemSource stored{100, false, int64_t(item.size()), int64_t(item.size())};
  // Files of this process may not grow past 50,000 bytes, as on a disk that fills up.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit limited = saved;
  limited.rlim_cur = 50000;
  // Growing a file past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. With the
  // signal ignored, the write fails with an error that the copy can report.
  void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  ::testing::internal::CaptureStderr();
  const bool copied = ExtractItem(package, stored, Target());
  const std::string said = ::testing::internal::GetCapturedStderr();
  // The limit has to be gone before the last copy below, which writes all 200000 bytes.
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, previous);
  EXPECT_FALSE(copied);
  EXPECT_FALSE(std::filesystem::exists(Target()));
  EXPECT_NE(said.find("is skipped: it cannot be written"), std::string::npos) << said;

  // Into a folder that is not there: the same.
  EXPECT_FALSE(ExtractItem(package, stored, (FDir / "no-folder" / "t").string()));
  // Written whole, it is used.
  EXPECT_TRUE(ExtractItem(package, stored, Target()));
  EXPECT_EQ(ReadFile(Target()), item);
}

// Items come from the program file read at the start, even when the file has been replaced since
// (an update renames a new saver over the running one).
TEST_F(ItemAccess, ItemsComeFromTheFileTheRunOpenedAfterItIsReplaced) {
  const std::string item = RandomBytes(4000, 3);
  const std::string source = Source(item, 500);
  TPackage package;
  package.FilePath = source;
  package.File = std::make_shared<TProgramFile>(source);
  const std::string other = (FDir / "new.scr").string();
  // The new file reaches exactly to the item's end at 500 + 4000, so reading it by path would also
  // succeed but give N bytes. The content check is what tells the two files apart.
  WriteFile(other, std::string(4500, 'N'));
  std::filesystem::rename(other, source);
  EXPECT_TRUE(ExtractItem(package, TItemSource{500, false, 4000, 4000}, Target()));
  EXPECT_EQ(ReadFile(Target()), item);
}

TEST(ItemSources, EachGroupStartsWhereTheLayoutSays) {
  TPackage p;
  // The sizes that add up use the digits 1 to 9 once each, so a wrong sum shows which group was
  // left out or counted twice. Unpacked sizes such as 4500 differ from the packed ones, so mixing
  // those up shows as well.
  p.Start = 1000;
  p.Fixed.FlashSize = 1;
  p.Fixed.PreviewSize = 20;
  p.Fixed.BannerSize = 300;
  p.Fixed.ExitBannerPackedSize = 4000;
  p.Fixed.ExitBannerSize = 4500;
  p.Fixed.LogoPackedSize = 50000;
  p.Fixed.LogoSize = 60000;
  p.Fixed.PicturesSize = 600000;
  p.Fixed.MasksSize = 7000000;
  p.Fixed.EnterSoundsSize = 80;
  p.Fixed.BackgroundPackedSize = 9;
  p.Fixed.BackgroundSize = 99;
  p.Fixed.MusicSize = 840;
  const TSCMusicEntry melody{0, 840, 0, ".mid"};
  // PackedSize stays 0, which marks an item stored as it is; the melody is the same, while the
  // mask's 3 means packed data that unpacks to 5 bytes.
  TSCPictureEntry picture;
  picture.Size = 5;
  const TSCMaskEntry mask{77, 5, 3, 0};

  struct TCase {
    const char* Name;
    TItemSource Got;
    int64_t Position;
    bool Packed;
    int64_t Size, PackedSize;
  };
  // Groups lie one after another from Start, and a packed group takes up its packed size: the logo
  // starts at 1321 + 4000 = 5321, not at 5821. Pictures and masks count their offset from Start
  // itself, so the mask's 77 gives 1077. The melody counts from the music block, at 7655410.
  const TCase cases[] = {
      {"flash", FlashSource(p), 1000, false, 1, 1},
      {"preview", PreviewSource(p), 1001, false, 20, 20},
      {"banner", BannerSource(p), 1021, false, 300, 300},
      {"exit banner", ExitBannerSource(p), 1321, true, 4500, 4000},
      {"logo", LogoSource(p), 5321, true, 60000, 50000},
      {"background", BackgroundSource(p), 5321 + 50000 + 600000 + 7000000 + 80, true, 99, 9},
      // Offset 0 of a melody is the first byte of the music block (its directory), not P.
      {"melody", MusicSource(p, melody), 5321 + 50000 + 600000 + 7000000 + 80 + 9, false, 840, 0},
      {"picture", PictureSource(p, picture), 1000, false, 5, 0},
      {"mask", MaskSource(p, mask), 1077, true, 5, 3},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(c.Got.Position, c.Position);
    EXPECT_EQ(c.Got.Packed, c.Packed);
    EXPECT_EQ(c.Got.Size, c.Size);
    EXPECT_EQ(c.Got.PackedSize, c.PackedSize);
  }
}

TSCPictureEntry Picture(const std::string& ext) {
  TSCPictureEntry entry;
  entry.Ext = ext;
  return entry;
}

TEST(ItemSources, WorkFileNames) {
  TSCFixedSizeInfo info;
  info.ExitBannerExt = ".gif";
  info.LogoExt = ".png";
  info.BackPictureExt = ".JPG";
  EXPECT_EQ(ExitBannerFileName(info), "SSEB.gif");
  EXPECT_EQ(LogoFileName(info), "SSLG.png");
  EXPECT_EQ(BackgroundFileName(info), "SSBG.JPG");
  EXPECT_EQ(PictureFileName(Picture(".MPEG")), "SSIMG.MPEG");
  EXPECT_EQ(WallpaperFileName(Picture(".bmp")), "SSWIMG.bmp");
  EXPECT_EQ(EnterSoundFileName({0, 0, 0, ".wav"}), "SSESND.wav");
  EXPECT_EQ(MelodyFileName({0, 0, 0, ".mid"}), "SSSND.mid");
  EXPECT_EQ(MaskFileName({0, 0, 0, 0}), "SSMASK.bmp");
  EXPECT_EQ(MaskFileName({0, 0, 0, 1}), "SSMASK.png");
  EXPECT_EQ(MaskFileName({0, 0, 0, 2}), "SSMASK.gif");
  EXPECT_EQ(MaskFileName({0, 0, 0, 200}), "SSMASK.gif");
  // An extension from the file can never lead out of the work folder.
  EXPECT_EQ(PictureFileName(Picture("/../x")), "SSIMG_.._x");
  // Slashes, backslashes and colons each become an underscore while dots stay, so the result is a
  // single file name with no separator in it.
  EXPECT_EQ(EnterSoundFileName({0, 0, 0, "\\..\\a:"}), "SSESND_.._a_");
}

// Every work file a run can write, each group with every extension the player takes: no two
// groups may name one file where names ignore letter case.
TEST(ItemSources, WorkFileNamesOfTwoGroupsDifferInMoreThanCase) {
  const std::vector<std::string> extensions = {".bmp", ".BMP", ".jpg", ".jpeg", ".png", ".gif", ".tif", ".ico",
                                               ".wmf", ".emf", ".wav", ".mp3", ".mid", ".rmi", ".wma",
                                               ".avi", ".mpg", ".mpeg", ".asf", ".wmv", ".swf", ".fla", ".DAT"};
  std::map<std::string, std::string> owner;  // lower-cased name -> its group
  auto claim = [&](const std::string& group, const std::string& name) {
    std::string folded = name;
    for (char& c : folded) c = char(std::tolower(static_cast<unsigned char>(c)));
    // emplace keeps an entry that is already there, so a clash reports the group that claimed the
    // name first. A repeat within one group is fine: ".bmp" and ".BMP" fold to the same name.
    const auto [at, fresh] = owner.emplace(folded, group);
    EXPECT_TRUE(fresh || at->second == group) << name << " of " << group << " is also a name of " << at->second;
  };
  for (std::string_view fixed : {kWorkFilePreview, kWorkFileBanner, kWorkFileData})
    claim(std::string(fixed), std::string(fixed));
  for (uint8_t format : {0, 1, 2}) claim("mask", MaskFileName({0, 0, 0, format}));
  for (const std::string& ext : extensions) {
    TSCFixedSizeInfo info;
    info.ExitBannerExt = info.LogoExt = info.BackPictureExt = ext;
    claim("exit banner", ExitBannerFileName(info));
    claim("logo", LogoFileName(info));
    claim("background", BackgroundFileName(info));
    claim("item", PictureFileName(Picture(ext)));
    claim("wallpaper", WallpaperFileName(Picture(ext)));
    claim("enter sound", EnterSoundFileName({0, 0, 0, ext}));
    claim("melody", MelodyFileName({0, 0, 0, ext}));
  }
}

TEST(ItemSources, WorkFolderPathEndsWithASeparator) {
  TFixedWorkFolder folder("/some/where");
  EXPECT_EQ(GetWorkFolder(folder), "/some/where/");
  // A separator that is already there must not be doubled.
  TFixedWorkFolder withSeparator("/some/where/");
  EXPECT_EQ(GetWorkFolder(withSeparator), "/some/where/");
}

}  // namespace
}  // namespace saver
