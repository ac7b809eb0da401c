/*
 * Places the saver's screen on the X root window for captures, chooses where the wallpaper file is
 * kept and sets it as the background. ApplyWallpaper tries the names from CurrentDesktops in order
 * and stops at the first whose commands all succeed. The root window's background is the last
 * resort.
 */
#include "backends/linux/linux_desktop.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "backends/linux/desktop_wallpaper.h"
#include "pictures/picture_reader.h"

namespace saver {

// `rect` is relative to the saver's screen: with that screen at x = 1920 on the root, columns 0 to
// 800 are captured from 1920 to 2720.
bool TLinuxDesktop::CaptureDesktop(const TRect& rect, TBitmap32& into) {
  const TRect origin = FWindows.ScreenOnRoot();
  const TRect onRoot{origin.Left + rect.Left, origin.Top + rect.Top, origin.Left + rect.Right,
                     origin.Top + rect.Bottom};
  return FDisplay.CaptureRoot(onRoot, into);
}

std::string TLinuxDesktop::WallpaperFile() {
  const char* data = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  // An empty XDG_DATA_HOME counts as not set.
  std::filesystem::path folder = data && *data ? std::filesystem::path(data)
                                               : std::filesystem::path(home ? home : "/tmp") / ".local" / "share";
  folder /= "lumivane";
  std::filesystem::create_directories(folder);
  return (folder / "Screen Saver Wallpaper.bmp").string();
}

void TLinuxDesktop::ApplyWallpaper(const std::string& file, bool stretched) {
  for (const std::string& desktop : CurrentDesktops()) {
    // XFCE's pictures are one property per monitor and workspace: the existing ones are set.
    std::vector<std::string> xfceImages;
    if (desktop == "xfce") {
      std::string list;
      if (RunTool({"xfconf-query", "-c", "xfce4-desktop", "-l"}, &list) == 0) {
        size_t start = 0;
        while (start < list.size()) {
          size_t end = list.find('\n', start);
          if (end == std::string::npos) end = list.size();
          const std::string property = list.substr(start, end - start);
          // "/last-image" has 11 characters; testing the size first keeps the subtraction from
          // wrapping on shorter lines.
          if (property.size() > 11 && property.compare(property.size() - 11, 11, "/last-image") == 0)
            xfceImages.push_back(property);
          start = end + 1;
        }
      }
    }
    const auto commands = WallpaperCommands(desktop, file, stretched, xfceImages);
    // Unknown names are passed over, so "ubuntu:GNOME" goes on to its second name.
    if (commands.empty()) continue;
    bool done = true;
    for (const auto& command : commands) {
      const int status = RunTool(command);
      if (status != 0) {
        std::fprintf(stderr, "saver: the wallpaper could not be set with %s (%s)\n", command[0].c_str(),
                     status < 0 ? "not found" : ("exit status " + std::to_string(status)).c_str());
        done = false;
        // One failed command gives up this desktop's remaining commands, but the next name is
        // still tried.
        break;
      }
    }
    if (done) return;
  }
  // No desktop of ours, or its tool failed: the root window, as root-window setters do.
  SetRootBackground(FDisplay.Handle(), LoadPicture(file), stretched);
}

}  // namespace saver
