// The session's own promises where a test could break them unseen: a program put on drive C
// again while a copy of it still runs leaves that copy as it was, as a Windows PC does.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "wine_support.h"

namespace saver::wine {
namespace {

TEST(WineSession, PuttingAProgramOnDriveCAgainLeavesTheRunningCopyItsChangedPages) {
  const TWineSession& session = TWineSession::Get();
  if (!session.SkipReason().empty()) GTEST_SKIP() << session.SkipReason();
  e2e::TTempFolder folder;
  const std::filesystem::path program = folder.Path() / "program.scr";
  constexpr size_t kSize = 2 * 4096;
  std::ofstream(program, std::ios::binary) << std::string(kSize, 'a');
  session.PutOnDriveC(program, "Ablage", "program.scr");
  const std::filesystem::path copy = session.Prefix() / "drive_c" / "Ablage" / "program.scr";

  // Mapped as Wine maps a program's writable sections: a private copy of the file's pages, one of
  // them changed (a variable set by the running program).
  const int fd = open(copy.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  void* mapped = mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_PRIVATE, fd, 0);
  close(fd);
  ASSERT_NE(mapped, MAP_FAILED);
  char* bytes = static_cast<char*>(mapped);
  bytes[100] = 'b';

  // The same program again, as a second start of it puts it there.
  session.PutOnDriveC(program, "Ablage", "program.scr");
  EXPECT_EQ(bytes[100], 'b') << "the running copy lost what it changed";
  EXPECT_EQ(bytes[4096], 'a');
  munmap(mapped, kSize);
}

}  // namespace
}  // namespace saver::wine
