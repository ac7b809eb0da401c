#pragma once
// A work folder chosen by the caller: tests and headless runs point the work files at a folder of
// their own through it.
#include <string>
#include <utility>

#include "platform/work_folder.h"

namespace saver {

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
