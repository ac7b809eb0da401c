#pragma once
// What the Windows back end asks of the system itself: its version code, its folders, and the
// work folder the package's items are copied into.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/work_folder.h"

namespace saver {

// The system's version as a code: -1 not recognised (every system newer than the 2000/XP
// generation, and a failed query), 0 Windows 95, 1 98, 2 98 SE, 3 ME, 4 NT 4.0 or older,
// 5 Windows 2000, 6 XP. `platform` is the version query's platform id (1: the 9x line, 2: NT);
// `servicePack` its service string.
int WindowsVersionCode(uint32_t platform, uint32_t major, uint32_t minor, const std::string& servicePack);
// The code of the running system.
int WindowsVersion();

// A folder path with a separator at its end (empty stays empty).
std::string WithTrailingSeparator(std::string path);
// The system folder, the Windows folder, the system's temporary folder: each ending with a
// separator.
std::string SystemFolder();
std::string TemporaryFolder();

// The work folder of 2000 and XP: the "Temp" folder beside the user's History folder
// ("...\Local Settings\History" gives "...\Local Settings\Temp\"); empty when `history` has no
// separator.
std::string TempBesideHistory(const std::string& history);

// The work folder: a folder of the run's own inside "Lumivane Saver" in the system's folder for
// work files (on 2000 and XP the "Temp" folder beside the user's History folder when it exists,
// otherwise the system's temporary folder).
std::unique_ptr<IWorkFolder> CreateWindowsWorkFolder();

}  // namespace saver
