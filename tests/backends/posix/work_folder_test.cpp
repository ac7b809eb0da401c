/*
 * Checks where a run keeps its temporary files, using real folders, modes and environment
 * variables. The fixture points XDG_RUNTIME_DIR and TMPDIR at folders it makes under its own root,
 * and restores both afterwards. The tests then ask CreatePrivateWorkFolder for a folder and look
 * at its place, its mode and its lifetime. The variables have to be set before that call. The
 * names of run folders are also tested alone, because cleaning up after dead runs depends on
 * reading the owner back from the name.
 */
#include "backends/headless/fixed_work_folder.h"
#include "backends/posix/work_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

#include "package/run_folder.h"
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
  // mkdir takes the umask away from the mode, so chmod sets it again exactly: under umask 022,
  // 01777 would otherwise become 01755 and the test would not see the mode it asked for.
  std::string MakeFolder(const std::string& name, mode_t mode) {
    const std::string path = (FRoot / name).string();
    mkdir(path.c_str(), mode);
    chmod(path.c_str(), mode);
    return path;
  }
  // lstat describes a symbolic link itself, not its target, so a link cannot pass for a folder. If
  // the call fails, the zeroed struct gives mode 0 and the checks fail.
  static mode_t ModeOf(const std::string& path) {
    struct stat st {};
    lstat(path.c_str(), &st);
    return st.st_mode;
  }

  TTempFolder FRoot;
  std::vector<std::pair<std::string, std::optional<std::string>>> FSaved;
};

// The folder of one run: a private folder inside the user's private work folder.
std::string RunFolderIn(const std::string& path, const std::string& base) {
  // The 5 is the length of "/run-", so the comparison covers the base and the start of the run's
  // own name.
  EXPECT_EQ(path.substr(0, base.size() + 5), base + "/run-") << path;
  EXPECT_EQ(path.back(), '/');
  return path.substr(0, path.size() - 1);
}

TEST_F(PrivateWorkFolder, UsesTheRuntimeFolderWhenItIsPrivate) {
  const std::string runtime = MakeFolder("runtime", 0700);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  auto folder = CreatePrivateWorkFolder();
  const std::string path = folder->Path();
  const std::string run = RunFolderIn(path, runtime + "/saver");
  EXPECT_TRUE(S_ISDIR(ModeOf(run)));
  EXPECT_EQ(ModeOf(run) & 0777, 0700u);
  EXPECT_EQ(ModeOf(runtime + "/saver") & 0777, 0700u);
  EXPECT_EQ(folder->Path(), path);
}

TEST_F(PrivateWorkFolder, FallsBackToAPerUserFolderInTheTemporaryFolder) {
  const std::string shared = MakeFolder("runtime-shared", 0755);  // not usable: others may enter
  const std::string tmp = MakeFolder("tmp", 01777);
  setenv("XDG_RUNTIME_DIR", shared.c_str(), 1);
  setenv("TMPDIR", tmp.c_str(), 1);
  auto folder = CreatePrivateWorkFolder();
  const std::string base = tmp + "/saver-" + std::to_string(geteuid());
  const std::string run = RunFolderIn(folder->Path(), base);
  EXPECT_EQ(ModeOf(base) & 0777, 0700u);
  EXPECT_EQ(ModeOf(run) & 0777, 0700u);

  unsetenv("XDG_RUNTIME_DIR");
  // An unset runtime folder must lead to the same base as an unusable one.
  RunFolderIn(CreatePrivateWorkFolder()->Path(), base);
}

// Two savers at once (a screen locker runs one per monitor) each have a folder of their own: the
// files of one are never replaced or removed by the other, and each run's folder goes with
// everything in it at its end.
TEST_F(PrivateWorkFolder, EachRunHasAFolderOfItsOwnThatGoesWithItsEnd) {
  const std::string runtime = MakeFolder("runtime", 0700);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  std::unique_ptr<IWorkFolder> first = CreatePrivateWorkFolder();
  std::unique_ptr<IWorkFolder> second = CreatePrivateWorkFolder();
  const std::string a = first->Path(), b = second->Path();
  EXPECT_NE(a, b);
  test::WriteFile(a + "SSIMG.jpg", "the first run's picture");
  test::WriteFile(b + "SSIMG.jpg", "the second run's picture");
  test::WriteFile(a + "SSLG.png", "a logo");
  first.reset();
  EXPECT_FALSE(std::filesystem::exists(a));
  EXPECT_EQ(test::ReadFile(b + "SSIMG.jpg"), "the second run's picture");
  second.reset();
  EXPECT_FALSE(std::filesystem::exists(b));
  // The parent folder is shared by the runs, so it outlives the first one and goes when the last
  // run in it ends.
  EXPECT_FALSE(std::filesystem::exists(runtime + "/saver"));
}

// A run that died leaves its folder; the next run to start removes it, and only it.
TEST_F(PrivateWorkFolder, FoldersOfRunsThatDiedGoWhenTheNextRunStarts) {
  const std::string runtime = MakeFolder("runtime", 0700);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  const std::string base = MakeFolder("runtime/saver", 0700);
  // A process number alone does not identify a run, because the system gives numbers out again;
  // number and start time together do.
  const std::optional<uint64_t> start = ProcessStartTime(getpid());
  ASSERT_TRUE(start);
  const std::string self = std::to_string(getpid());
  const std::string alive = base + "/run-" + self + "-" + std::to_string(*start) + "-900";
  // The process number is alive but the start time is off by one: this stands for a dead run whose
  // number now belongs to another process, so the folder must go.
  const std::string reused = base + "/run-" + self + "-" + std::to_string(*start + 1) + "-1";
  // This number is far above the largest process number Linux gives out, so no such process can be
  // running.
  const std::string gone = base + "/run-2147483646-12345-1";
  const std::string other = base + "/not-a-run";
  for (const std::string& folder : {alive, reused, gone, other}) {
    MakeFolder(folder.substr(FRoot.Path().string().size() + 1), 0700);
    test::WriteFile(folder + "/SSIMG.jpg", "x");
  }
  auto folder = CreatePrivateWorkFolder();
  // The path is asked for before the checks, so they hold whether the cleaning happens at creation
  // or on this first use.
  folder->Path();
  EXPECT_TRUE(std::filesystem::exists(alive + "/SSIMG.jpg"));
  EXPECT_FALSE(std::filesystem::exists(reused));
  EXPECT_FALSE(std::filesystem::exists(gone));
  EXPECT_TRUE(std::filesystem::exists(other + "/SSIMG.jpg"));
}

TEST(RunFolderNames, NameTheProcessThatMadeThem) {
  // Process number, start time and a third number, which keeps apart two folders made by one
  // process, as in the test with two runs.
  const TRunFolderOwner owner{4242, 987654, 3};
  EXPECT_EQ(RunFolderName(owner), "run-4242-987654-3");
  EXPECT_EQ(RunFolderOwner("run-4242-987654-3"), owner);
  // Parsing is strict: three numbers, nothing after them, no process 0, exact case. A looser
  // reading could make the cleaning take a folder that is not a run's.
  for (const char* name : {"run-4242-987654", "run--1-2-3", "run-0-1-2", "run-1-2-3x", "saver", "run-a-b-c", "",
                           "run-1-2-3-4", "Run-1-2-3"})
    EXPECT_FALSE(RunFolderOwner(name)) << name;
}

// A name planted in the shared temporary folder is never used; a fresh private folder is, and
// it stays the answer for the rest of the run.
TEST_F(PrivateWorkFolder, NeverUsesAPlantedFolder) {
  const std::string tmp = MakeFolder("tmp", 01777);
  unsetenv("XDG_RUNTIME_DIR");
  setenv("TMPDIR", tmp.c_str(), 1);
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
    // For a symbolic link this removes the link and leaves its target; in the first round there is
    // nothing to remove, which is no error.
    std::filesystem::remove(planted);
    c.Plant();
    auto folder = CreatePrivateWorkFolder();
    const std::string path = folder->Path();
    ASSERT_EQ(path.back(), '/');
    // The path has the form base/run-.../ and the base is wanted. The slash is cut first, because
    // parent_path of a path ending in a slash removes only that slash.
    const std::string bare = std::filesystem::path(path.substr(0, path.size() - 1)).parent_path().string();
    EXPECT_NE(bare, planted);
    EXPECT_NE(bare, elsewhere);
    EXPECT_TRUE(S_ISDIR(ModeOf(bare)));
    EXPECT_EQ(ModeOf(bare) & 0777, 0700u);
    EXPECT_EQ(folder->Path(), path);
    // The run's folder goes first, through its owner; then the base is removed so that the next
    // case starts without it.
    folder.reset();
    std::filesystem::remove_all(bare);
  }
}

}  // namespace
}  // namespace saver
