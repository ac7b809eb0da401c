// The private work folder on POSIX systems. Item files have fixed names, so a folder that other
// users can write to would let them plant a symlink or a file of their own under such a name.
// The folder is therefore one that only the current user can enter: the per-user runtime folder
// when the session has one, else a per-user folder in the temporary folder, verified before each
// use; when neither can be trusted, a fresh mkdtemp folder for the rest of the run.
//
// Each run works in a folder of its own inside it ("run-<process>-<its start>-<n>"), so that two
// savers at once (a screen locker runs one per monitor) never write or remove each other's work
// files. The run's folder goes with everything in it when the run ends; one left by a run that
// died is removed by the next run that starts.
#include "backends/posix/work_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <vector>

#include "package/run_folder.h"

namespace saver {
namespace {

constexpr const char* kWorkFolderName = "saver";

bool IsPrivateDirectory(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

bool MakePrivateDirectory(const std::string& path) {
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  return IsPrivateDirectory(path);
}

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string TemporaryRoot() {
  const char* tmp = std::getenv("TMPDIR");
  if (tmp && tmp[0] == '/') return WithoutTrailingSlashes(tmp);
  return "/tmp";
}

std::string PreferredFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/') {
    std::string root = WithoutTrailingSlashes(runtime);
    if (IsPrivateDirectory(root)) return root + "/" + kWorkFolderName;
  }
  return TemporaryRoot() + "/" + kWorkFolderName + "-" + std::to_string(geteuid());
}

}  // namespace

std::optional<uint64_t> ProcessStartTime(pid_t pid) {
  // The 22nd field of the process's status line, counted after the command's name (which may
  // itself hold spaces and parentheses, so the last ')' ends it).
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return std::nullopt;
  const size_t close = line.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  size_t at = close + 1;
  for (int field = 2; field < 22; ++field) {
    at = line.find(' ', at);
    if (at == std::string::npos) return std::nullopt;
    while (at < line.size() && line[at] == ' ') ++at;
  }
  uint64_t start = 0;
  const auto [end, error] = std::from_chars(line.data() + at, line.data() + line.size(), start);
  if (error != std::errc()) return std::nullopt;
  return start;
}

namespace {

class TPrivateWorkFolder : public IWorkFolder {
 public:
  // The run's folder goes with everything in it; the shared folder only when nothing is left
  // in it (rmdir removes only an empty folder, so another run's folder is never touched).
  ~TPrivateWorkFolder() override {
    if (FRun.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(FRun, ignored);
    rmdir(FBase.c_str());
  }

  std::string Path() override {
    std::lock_guard lock(FMutex);
    if (!FRun.empty() && IsPrivateDirectory(FRun) && IsPrivateDirectory(FBase)) return FRun + "/";
    FRun.clear();
    const std::optional<std::string> base = Base();
    // Nowhere to write: item files then fail to be created, which the callers treat as a
    // missing item.
    if (!base) return PreferredFolder() + "/";
    FBase = *base;
    RemoveStaleRuns();
    static std::atomic<uint64_t> serial{0};
    const std::string run =
        FBase + "/" + RunFolderName({uint64_t(getpid()), ProcessStartTime(getpid()).value_or(0), ++serial});
    if (!MakePrivateDirectory(run)) return FBase + "/";
    FRun = run;
    return FRun + "/";
  }

 private:
  // The user's private folder that holds the runs' folders.
  std::optional<std::string> Base() {
    if (!FFallback.empty() && IsPrivateDirectory(FFallback)) return FFallback;
    const std::string preferred = PreferredFolder();
    if (MakePrivateDirectory(preferred)) return preferred;
    for (const std::string& root : {TemporaryRoot(), std::string("/tmp")}) {
      std::string pattern = root + "/" + kWorkFolderName + "-XXXXXX";
      if (mkdtemp(pattern.data())) {
        FFallback = pattern;
        return FFallback;
      }
    }
    return std::nullopt;
  }

  // The folders of runs whose process has ended (or whose number another process has taken).
  void RemoveStaleRuns() {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(FBase, error)) {
      const std::optional<TRunFolderOwner> owner = RunFolderOwner(entry.path().filename().string());
      if (!owner) continue;
      const std::optional<uint64_t> start = ProcessStartTime(pid_t(owner->Process));
      if (start && *start == owner->Start) continue;
      std::error_code ignored;
      std::filesystem::remove_all(entry.path(), ignored);
    }
  }

  std::mutex FMutex;
  std::string FFallback;
  std::string FBase;
  std::string FRun;
};

}  // namespace

std::unique_ptr<IWorkFolder> CreatePrivateWorkFolder() { return std::make_unique<TPrivateWorkFolder>(); }

}  // namespace saver
