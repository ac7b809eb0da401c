#pragma once
// The work folder seam: where package items are copied before they are opened by name.
#include <string>

namespace saver {

class IWorkFolder {
 public:
  virtual ~IWorkFolder() = default;
  // The folder's path, ending with a path separator. Never fails: every part of the program asks
  // anew and must get the same answer, so an implementation that has to fall back keeps its
  // fallback for the rest of the run.
  virtual std::string Path() = 0;
};

}  // namespace saver
