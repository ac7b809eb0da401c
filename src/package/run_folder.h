#pragma once
// The names of the runs' own work folders. Each run of a saver copies its items into a folder of
// its own inside the user's work folder, named after the process that made it, so that the next
// run can tell a folder left by a process that died (and remove it) from one still in use.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace saver {

// The process that made a run's folder: its number and its start time (in the system's own
// units), and which of that process's folders it is.
struct TRunFolderOwner {
  uint64_t Process = 0;
  uint64_t Start = 0;
  uint64_t Serial = 0;
  friend bool operator==(const TRunFolderOwner&, const TRunFolderOwner&) = default;
};

// "run-<process>-<start>-<serial>".
std::string RunFolderName(const TRunFolderOwner& owner);
// The owner named by a folder's name; nothing for a name of another kind.
std::optional<TRunFolderOwner> RunFolderOwner(std::string_view name);

}  // namespace saver
