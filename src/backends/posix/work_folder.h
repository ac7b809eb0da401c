#pragma once
// The work folder of the desktop back end: private to the current user, so item files are never
// written into a place where another user could plant or read them.
#include <memory>

#include "platform/work_folder.h"

namespace saver {

std::unique_ptr<IWorkFolder> CreatePrivateWorkFolder();

}  // namespace saver
