#include "text/file_names.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_folder.h"

namespace saver {
namespace {

// A system whose names are bytes keeps every name as it is, UTF-8 or not: a file named in another
// encoding by another program is still reached.
TEST(FileNames, ByteSystemsKeepEveryNameAsItIs) {
  for (const std::string name : {"plain.jpg", "J\xc3\xbcrgen \xe6\xb5\xb7.scr", "latin1 \xfc.mp3", "a\\b:c"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(PathFromUtf8(name).native(), name);
    EXPECT_EQ(Utf8FromPath(PathFromUtf8(name)), name);
  }
}

TEST(FileNames, RemovingAFileQuietlyRemovesItOrNothing) {
  testing::TTempFolder folder;
  const std::string file = (folder.Path() / "SSIMG \xc3\xa9.jpg").string();
  std::ofstream(file) << "x";
  RemoveFileQuietly(file);
  EXPECT_FALSE(std::filesystem::exists(file));
  RemoveFileQuietly(file);
  RemoveFileQuietly("");
  std::filesystem::create_directories(folder.Path() / "full");
  std::ofstream(folder.Path() / "full" / "kept") << "x";
  RemoveFileQuietly((folder.Path() / "full").string());  // a folder with files in it is no work file
  EXPECT_TRUE(std::filesystem::exists(folder.Path() / "full" / "kept"));
}

}  // namespace
}  // namespace saver
