#pragma once
// The Linux desktop's wallpaper: the running desktop's own setting where it has one (GNOME,
// Cinnamon, MATE through gsettings, KDE Plasma through its wallpaper tool, XFCE through xfconf
// for every monitor and workspace), else the X root window's background as root-window setters
// leave it (a pixmap kept after we exit, and the properties other programs read it from). The
// tools run without a shell; one that is missing or fails is reported on stderr and the root
// window is set instead.
#include <string>
#include <vector>

#include "draw/bitmap32.h"

struct _XDisplay;

namespace saver {

// The desktops named by $XDG_CURRENT_DESKTOP, lower case.
std::vector<std::string> CurrentDesktops();

// The commands that set `file` as the wallpaper on `desktop`, in order; none for a desktop
// without a known mechanism.
std::vector<std::vector<std::string>> WallpaperCommands(const std::string& desktop, const std::string& file,
                                                        bool stretched, const std::vector<std::string>& xfceImages);

// Runs a program (looked up in PATH) without a shell; its exit status, or -1 when it cannot
// start. `output` takes its standard output when given.
int RunTool(const std::vector<std::string>& argv, std::string* output = nullptr);

// The root window's background: `picture` stretched over the screen or centred on black.
// Throws std::runtime_error when the server refuses.
void SetRootBackground(_XDisplay* display, const TBitmap32& picture, bool stretched);

}  // namespace saver
