#pragma once
// The work folder seam: where package items are copied before they are opened by name.
#include <memory>
#include <string>
#include <utility>

namespace saver {

class IWorkFolder {
 public:
  virtual ~IWorkFolder() = default;
  // The folder's path, ending with a path separator. Never fails: every part of the program asks
  // anew and must get the same answer, so an implementation that has to fall back keeps its
  // fallback for the rest of the run.
  virtual std::string Path() = 0;
};

// The desktop back end's folder: private to the current user, so item files are never written
// into a place where another user could plant or read them. Implemented per operating system.
std::unique_ptr<IWorkFolder> CreatePrivateWorkFolder();

// A folder chosen by the caller: tests and headless runs point the work files at a folder of
// their own through it.
class TFixedWorkFolder : public IWorkFolder {
 public:
  explicit TFixedWorkFolder(std::string path) : FPath(std::move(path)) {
    if (FPath.empty() || (FPath.back() != '/' && FPath.back() != '\\')) FPath += '/';
  }
  std::string Path() override { return FPath; }

 private:
  std::string FPath;
};

}  // namespace saver
