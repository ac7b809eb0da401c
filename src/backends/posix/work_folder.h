#pragma once
// The work folder of the desktop back end: private to the current user, so item files are never
// written into a place where another user could plant or read them, and private to the run, so
// two savers at once never touch each other's work files.
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/work_folder.h"

namespace saver {

std::unique_ptr<IWorkFolder> CreatePrivateWorkFolder();

// A running process's start time (clock ticks since boot); nothing when there is no such process.
std::optional<uint64_t> ProcessStartTime(pid_t pid);

}  // namespace saver
