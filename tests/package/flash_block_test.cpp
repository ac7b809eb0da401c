// The Flash block's archive of the web player's files: what is written reads back byte for byte,
// a control file is told apart from it, and every damage is refused as a package error.
#include <gtest/gtest.h>

#include "package/flash_block.h"
#include "test_support.h"

namespace saver::test {
namespace {

// A program file whose package is only a Flash block: the block at `start`, of its own size.
TPackage PackageWithFlashBlock(const std::filesystem::path& file, const std::vector<uint8_t>& block) {
  // These 13 bytes stand before the block, so Start is 13 and a reader that began at offset 0
  // would meet program text instead of the block.
  const std::string program = "PROGRAM-BYTES";
  WriteFile(file, program + std::string(block.begin(), block.end()));
  TPackage package;
  package.FilePath = file.string();
  package.Start = int64_t(program.size());
  package.Fixed.FlashSize = int32_t(block.size());
  return package;
}

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

TEST(FlashBlock, PlayerFilesReadBackAsTheyWereGiven) {
  TTempFolder folder;
  // The 19 bytes of code and 5000 equal letters pack well, which the PackedSize check below
  // depends on. The random wasm bytes hardly shrink, so both ends of packing are covered.
  const std::string script = "window.player = 1;\n" + std::string(5000, 'x');
  const std::string wasm = RandomBytes(70000, 7);
  const std::vector<uint8_t> block =
      EncodeFlashPlayerFiles({{"ruffle.js", Bytes(script)}, {"a1b2.wasm", Bytes(wasm)}, {"LICENSE_MIT", {}}});
  const TPackage package = PackageWithFlashBlock(folder / "saver", block);
  ASSERT_EQ(FlashBlockKind(package), TFlashBlockKind::PlayerFiles);
  const std::vector<TFlashPlayerFile> files = ReadFlashPlayerFiles(package);
  // This has to be an ASSERT: the lines below index files[0] to files[2], and a shorter list would
  // be read out of bounds.
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[0].Name, "ruffle.js");
  EXPECT_EQ(files[1].Name, "a1b2.wasm");
  EXPECT_EQ(files[2].Name, "LICENSE_MIT");
  EXPECT_LT(files[0].PackedSize, files[0].Size) << "the script is stored packed";
  EXPECT_EQ(ReadFlashPlayerFile(package, files[0]), Bytes(script));
  EXPECT_EQ(ReadFlashPlayerFile(package, files[1]), Bytes(wasm));
  EXPECT_TRUE(ReadFlashPlayerFile(package, files[2]).empty());
}

TEST(FlashBlock, AnythingElseIsAControlAndNoBlockIsEmpty) {
  TTempFolder folder;
  EXPECT_EQ(FlashBlockKind(PackageWithFlashBlock(folder / "a", Bytes("MZ\x90\x00 a control file"))),
            TFlashBlockKind::Control);
  EXPECT_EQ(FlashBlockKind(PackageWithFlashBlock(folder / "b", Bytes("MZ"))), TFlashBlockKind::Control);
  EXPECT_EQ(FlashBlockKind(PackageWithFlashBlock(folder / "c", {})), TFlashBlockKind::Empty);
  // Listing a control block is a package error and not an empty list, so a caller has to look at
  // FlashBlockKind first.
  EXPECT_THROW(ReadFlashPlayerFiles(PackageWithFlashBlock(folder / "d", Bytes("MZ control file bytes"))), TPackageError);
}

TEST(FlashBlock, NamesThatAreNotPlainFileNamesAreRefusedBothWays) {
  for (const std::string name : {"../evil.js", "/etc/passwd", ".hidden", "a/b.js", "", "a\\b", "c:d"}) {
    EXPECT_FALSE(IsFlashPlayerFileName(name)) << name;
    // The encoder reports a bad name as std::invalid_argument, a mistake of its caller, while the
    // same fault found in a block is a TPackageError.
    EXPECT_THROW(EncodeFlashPlayerFiles({{name, Bytes("x")}}), std::invalid_argument) << name;
  }
  EXPECT_TRUE(IsFlashPlayerFileName("core.ruffle.c80159b526e567babaf5.js"));
  // A block written by hand with such a name is damaged.
  TTempFolder folder;
  std::vector<uint8_t> block = EncodeFlashPlayerFiles({{"aa.js", Bytes("x")}});
  // The first name follows the magic, a four-byte count and one byte for the name's length. Two
  // dots written over "aa.js" give "...js", still five bytes, so the name is the one thing wrong.
  const size_t name = kFlashPlayerFilesMagic.size() + 4 + 1;
  block[name] = '.';
  block[name + 1] = '.';
  EXPECT_THROW(ReadFlashPlayerFiles(PackageWithFlashBlock(folder / "saver", block)), TPackageError);
}

TEST(FlashBlock, DamageIsRefused) {
  TTempFolder folder;
  const std::vector<uint8_t> good = EncodeFlashPlayerFiles({{"ruffle.js", Bytes(std::string(3000, 'j'))}});
  const size_t count = kFlashPlayerFilesMagic.size();
  struct TCase {
    const char* What;
    std::function<void(std::vector<uint8_t>&)> Damage;
    // True when ReadFlashPlayerFiles itself must throw; false when the directory still reads and
    // unpacking the file is what fails.
    bool DirectoryFails;
  };
  // Byte count + 3 is the high byte of the little-endian file count, so 0x40 turns 1 into
  // 0x40000001. The entry's size comes after the length byte and the nine letters of "ruffle.js":
  // adding 1 makes 3000 into 3001, which shows up on unpacking, and 0x7F in its fourth byte makes
  // it 0x7F000BB8, over the limit.
  const TCase cases[] = {
      {"a count larger than the block", [&](auto& b) { b[count + 3] = 0x40; }, true},
      {"the data cut short", [&](auto& b) { b.resize(b.size() - 5); }, true},
      {"the directory cut short", [&](auto& b) { b.resize(count + 4 + 3); }, true},
      {"a packed byte changed", [&](auto& b) { b[b.size() - 8] ^= 0x55; }, false},
      {"a size larger than the data unpacks to", [&](auto& b) { b[count + 4 + 1 + 9] += 1; }, false},
      {"a size past the limit", [&](auto& b) { b[count + 4 + 1 + 9 + 3] = 0x7F; }, true},
  };
  for (const TCase& c : cases) {
    std::vector<uint8_t> block = good;
    c.Damage(block);
    const TPackage package = PackageWithFlashBlock(folder / "saver", block);
    if (c.DirectoryFails) {
      EXPECT_THROW(ReadFlashPlayerFiles(package), TPackageError) << c.What;
      continue;
    }
    std::vector<TFlashPlayerFile> files;
    ASSERT_NO_THROW(files = ReadFlashPlayerFiles(package)) << c.What;
    ASSERT_EQ(files.size(), 1u) << c.What;
    EXPECT_THROW(ReadFlashPlayerFile(package, files[0]), TPackageError) << c.What;
  }
}

}  // namespace
}  // namespace saver::test
