// The private work folder on POSIX systems. Item files have fixed names, so a folder that other
// users can write to would let them plant a symlink or a file of their own under such a name.
// The folder is therefore one that only the current user can enter: the per-user runtime folder
// when the session has one, else a per-user folder in the temporary folder, verified before each
// use; when neither can be trusted, a fresh mkdtemp folder for the rest of the run.
#include "backends/posix/work_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <vector>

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

class TPrivateWorkFolder : public IWorkFolder {
 public:
  // A folder this run used goes when the run ends with nothing left in it (rmdir removes only
  // an empty folder, so another run's files are never touched).
  ~TPrivateWorkFolder() override {
    for (const std::string& folder : FUsed) rmdir(folder.c_str());
  }

  std::string Path() override {
    std::lock_guard lock(FMutex);
    if (!FFallback.empty() && IsPrivateDirectory(FFallback)) return FFallback + "/";
    const std::string preferred = PreferredFolder();
    if (MakePrivateDirectory(preferred)) return Used(preferred);
    for (const std::string& root : {TemporaryRoot(), std::string("/tmp")}) {
      std::string pattern = root + "/" + kWorkFolderName + "-XXXXXX";
      if (mkdtemp(pattern.data())) {
        FFallback = pattern;
        return Used(FFallback);
      }
    }
    // Nowhere to write: item files then fail to be created, which the callers treat as a
    // missing item.
    return preferred + "/";
  }

 private:
  std::string Used(const std::string& folder) {
    if (std::find(FUsed.begin(), FUsed.end(), folder) == FUsed.end()) FUsed.push_back(folder);
    return folder + "/";
  }

  std::mutex FMutex;
  std::string FFallback;
  std::vector<std::string> FUsed;
};

}  // namespace

std::unique_ptr<IWorkFolder> CreatePrivateWorkFolder() { return std::make_unique<TPrivateWorkFolder>(); }

}  // namespace saver
