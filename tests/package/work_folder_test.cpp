/*
 * Checks where the POSIX work folder is placed, who may enter it and when it disappears. The
 * fixture saves two environment variables, each test points them at folders under its own
 * temporary root, and CreatePrivateWorkFolder then chooses from them. Because the environment
 * belongs to the whole process, the saved values are put back after each test.
 */
#include "backends/headless/fixed_work_folder.h"
#include "backends/posix/work_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

#include "package/test_support.h"

namespace saver {
namespace {

using test::TTempFolder;

// Sets the variables the private work folder depends on, and puts them back afterwards.
class PrivateWorkFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
      const char* value = std::getenv(name);
      // The value is copied because a later setenv may invalidate the pointer from getenv; nullopt
      // records that the variable was not set, which differs from set but empty.
      FSaved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    chmod(FRoot.Path().c_str(), 0700);
  }
  void TearDown() override {
    for (const auto& [name, value] : FSaved) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
  }
  std::string MakeFolder(const std::string& name, mode_t mode) {
    const std::string path = (FRoot / name).string();
    mkdir(path.c_str(), mode);
    // The umask trims the mode given to mkdir, for example 0777 to 0755 under 022, so chmod sets
    // the exact bits.
    chmod(path.c_str(), mode);
    return path;
  }
  static mode_t ModeOf(const std::string& path) {
    struct stat st {};
    // lstat does not follow a final symlink, so a link to a folder is not mistaken for a folder.
    // If the call fails, the zeroed st gives mode 0, which fails the folder checks.
    lstat(path.c_str(), &st);
    return st.st_mode;
  }

  TTempFolder FRoot;
  std::vector<std::pair<std::string, std::optional<std::string>>> FSaved;
};

TEST_F(PrivateWorkFolder, UsesTheRuntimeFolderWhenItIsPrivate) {
  const std::string runtime = MakeFolder("runtime", 0700);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  auto folder = CreatePrivateWorkFolder();
  const std::string path = folder->Path();
  EXPECT_EQ(path, runtime + "/saver/");
  EXPECT_TRUE(S_ISDIR(ModeOf(path)));
  EXPECT_EQ(ModeOf(path) & 0777, 0700u);
  EXPECT_EQ(folder->Path(), path);
}

TEST_F(PrivateWorkFolder, FallsBackToAPerUserFolderInTheTemporaryFolder) {
  const std::string shared = MakeFolder("runtime-shared", 0755);  // not usable: others may enter
  const std::string tmp = MakeFolder("tmp", 01777);
  setenv("XDG_RUNTIME_DIR", shared.c_str(), 1);
  setenv("TMPDIR", tmp.c_str(), 1);
  auto folder = CreatePrivateWorkFolder();
  const std::string path = folder->Path();
  EXPECT_EQ(path, tmp + "/saver-" + std::to_string(geteuid()) + "/");
  EXPECT_EQ(ModeOf(path) & 0777, 0700u);

  unsetenv("XDG_RUNTIME_DIR");
  // The first object still holds the folder, so this also shows that an existing private folder of
  // the same user is accepted again.
  EXPECT_EQ(CreatePrivateWorkFolder()->Path(), path);
}

TEST_F(PrivateWorkFolder, GoesAtTheEndOfTheRunWhenEmptyAndStaysWithFilesInIt) {
  const std::string runtime = MakeFolder("runtime", 0700);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  std::string path;
  {
    // The inner scope stands for one run: leaving it destroys the object, which removes the folder
    // if it is empty.
    auto folder = CreatePrivateWorkFolder();
    path = folder->Path();
    ASSERT_TRUE(std::filesystem::is_directory(path));
  }
  EXPECT_FALSE(std::filesystem::exists(path));
  {
    auto folder = CreatePrivateWorkFolder();
    test::WriteFile(folder->Path() + "SSLG.png", "kept for the next run");
  }
  EXPECT_TRUE(std::filesystem::exists(path + "SSLG.png"));
}

// A name planted in the shared temporary folder is never used; a fresh private folder is, and
// it stays the answer for the rest of the run.
TEST_F(PrivateWorkFolder, NeverUsesAPlantedFolder) {
  const std::string tmp = MakeFolder("tmp", 01777);
  unsetenv("XDG_RUNTIME_DIR");
  setenv("TMPDIR", tmp.c_str(), 1);
  // Must match the name the fallback would choose, for example saver-1000 for user 1000, or the
  // plants would not be in its way.
  const std::string planted = tmp + "/saver-" + std::to_string(geteuid());
  const std::string elsewhere = MakeFolder("elsewhere", 0700);

  struct TCase {
    const char* Name;
    std::function<void()> Plant;
  };
  const TCase cases[] = {
      {"symlink", [&] { symlink(elsewhere.c_str(), planted.c_str()); }},
      {"folder others can enter", [&] { mkdir(planted.c_str(), 0777); chmod(planted.c_str(), 0777); }},
      {"plain file", [&] { test::WriteFile(planted, "x"); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Clears the previous case's plant; for a symlink this removes the link and leaves its target.
    std::filesystem::remove(planted);
    c.Plant();
    auto folder = CreatePrivateWorkFolder();
    const std::string path = folder->Path();
    ASSERT_EQ(path.back(), '/');
    // With a trailing slash lstat would follow a symlink, so the mode checks need the path without
    // it.
    const std::string bare = path.substr(0, path.size() - 1);
    EXPECT_NE(bare, planted);
    EXPECT_NE(bare, elsewhere);
    EXPECT_TRUE(S_ISDIR(ModeOf(bare)));
    EXPECT_EQ(ModeOf(bare) & 0777, 0700u);
    EXPECT_EQ(folder->Path(), path);
    std::filesystem::remove(bare);
  }
}

}  // namespace
}  // namespace saver
