/*
 * Makes a picture file the desktop background in one of two ways: through command lines for the
 * desktop's own settings tool, or by painting a pixmap on the X root window. CurrentDesktops
 * yields the lower-case names that WallpaperCommands compares against. WallpaperCommands only
 * builds argument lists, and the caller starts each with RunTool. SetRootBackground uses no tool
 * and works over an X connection of its own. The functions share no state, and they report failure
 * through an exit status, -1 or an exception.
 */
#include "backends/linux/desktop_wallpaper.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace saver {

namespace {

// Keeps letters, digits and the path's slashes, and escapes every other byte from its high and low
// four bits: a space, 0x20, becomes "%20".
std::string FileUri(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  // Unsigned, because std::isalnum accepts no negative character values and c >> 4 has to stay
  // within 0 to 15 to index kHex.
  for (unsigned char c : path) {
    if (std::isalnum(c) || std::strchr("/-._~", c)) {
      uri += char(c);
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 15];
    }
  }
  return uri;
}

bool Has(const std::string& desktop, const char* name) { return desktop == name; }

}  // namespace

std::vector<std::string> CurrentDesktops() {
  std::vector<std::string> desktops;
  const char* value = std::getenv("XDG_CURRENT_DESKTOP");
  std::string current = value ? value : "";
  for (char& c : current) c = char(std::tolower(static_cast<unsigned char>(c)));
  size_t start = 0;
  // Empty pieces are skipped, so an unset variable gives an empty list. "ubuntu:GNOME" gives
  // "ubuntu" (0 to 6) and "gnome" (7 to 12); start then becomes 13, past the size of 12, and the
  // loop ends.
  while (start <= current.size()) {
    size_t end = current.find(':', start);
    if (end == std::string::npos) end = current.size();
    if (end > start) desktops.push_back(current.substr(start, end - start));
    start = end + 1;
  }
  return desktops;
}

// `desktop` must already be lower case, since the names are compared exactly. Nothing is run here,
// and the order of the lists is the order in which to run them.
std::vector<std::vector<std::string>> WallpaperCommands(const std::string& desktop, const std::string& file,
                                                        bool stretched, const std::vector<std::string>& xfceImages) {
  const std::string uri = FileUri(file);
  const std::string options = stretched ? "stretched" : "centered";
  if (Has(desktop, "gnome") || Has(desktop, "unity") || Has(desktop, "budgie") || Has(desktop, "pop")) {
    // GNOME keeps a picture for the light style and one for the dark.
    return {{"gsettings", "set", "org.gnome.desktop.background", "picture-uri", uri},
            {"gsettings", "set", "org.gnome.desktop.background", "picture-uri-dark", uri},
            {"gsettings", "set", "org.gnome.desktop.background", "picture-options", options}};
  }
  if (Has(desktop, "x-cinnamon") || Has(desktop, "cinnamon"))
    return {{"gsettings", "set", "org.cinnamon.desktop.background", "picture-uri", uri},
            {"gsettings", "set", "org.cinnamon.desktop.background", "picture-options", options}};
  // MATE's key takes the plain path, where the GNOME and Cinnamon keys take a URI.
  if (Has(desktop, "mate"))
    return {{"gsettings", "set", "org.mate.background", "picture-filename", file},
            {"gsettings", "set", "org.mate.background", "picture-options", options}};
  if (Has(desktop, "kde")) return {{"plasma-apply-wallpaperimage", file}};
  if (Has(desktop, "xfce")) {
    // Every monitor and workspace has its own picture; 3 stretches, 1 centres.
    std::vector<std::vector<std::string>> commands;
    for (const std::string& image : xfceImages) {
      commands.push_back({"xfconf-query", "-c", "xfce4-desktop", "-p", image, "-s", file});
      // Swaps the ending, so ".../workspace0/last-image" becomes ".../workspace0/image-style".
      // This relies on each entry of xfceImages ending in "last-image".
      const std::string style = image.substr(0, image.size() - std::strlen("last-image")) + "image-style";
      // The style property may not exist yet: -n creates it, and creation needs the type given by
      // -t.
      commands.push_back({"xfconf-query", "-c", "xfce4-desktop", "-p", style, "-n", "-t", "int", "-s",
                          stretched ? "3" : "1"});
    }
    return commands;
  }
  // An empty list means there is nothing to run for this name; XFCE without a single picture
  // property gives the same result.
  return {};
}

// Blocks until the tool has ended. Its output is read to the end before waitpid, so a tool that
// fills the pipe cannot hang while we wait for its exit.
int RunTool(const std::vector<std::string>& argv, std::string* output) {
  if (argv.empty()) return -1;
  std::vector<char*> args;
  // posix_spawnp wants a null-terminated array of char*. The pointers lead into argv's own
  // strings, which therefore have to outlive the call.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  int pipeFds[2] = {-1, -1};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // O_CLOEXEC closes both pipe ends in the tool, while the copy made on descriptor 1 stays open.
  // If the pipe cannot be made, the tool still runs, with its output discarded and `output`
  // unchanged.
  if (output && pipe2(pipeFds, O_CLOEXEC) == 0) {
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  }
  pid_t pid = -1;
  const int failed = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // Our copy of the write end has to go before reading: read reports the end only when no writer
  // is left.
  if (pipeFds[1] >= 0) close(pipeFds[1]);
  if (failed) {
    if (pipeFds[0] >= 0) close(pipeFds[0]);
    return -1;
  }
  if (pipeFds[0] >= 0) {
    char buffer[4096];
    ssize_t n;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) output->append(buffer, size_t(n));
    close(pipeFds[0]);
  }
  int status = 0;
  // A signal can interrupt the wait. Without the retry, status would still be 0 and read as a
  // successful exit.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A tool ended by a signal has no exit status and gives -1, like one that did not start.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void SetRootBackground(_XDisplay* shared, const TBitmap32& picture, bool stretched) {
  // A connection of its own, whose pixmap the server keeps after it closes.
  Display* display = XOpenDisplay(DisplayString(shared));
  if (!display) throw std::runtime_error("cannot reach the X server to set the root window's background");
  const int screen = DefaultScreen(display);
  const Window root = RootWindow(display, screen);
  const int width = DisplayWidth(display, screen), height = DisplayHeight(display, screen);
  const int depth = DefaultDepth(display, screen);
  // The frame's four-byte pixels are handed to the server as they are, with rows of width * 4
  // bytes, hence the limit on depth.
  if (depth != 24 && depth != 32) {
    XCloseDisplay(display);
    throw std::runtime_error("the root window's background needs a true-colour screen");
  }
  // The picture on the screen's size: stretched, or centred on black.
  TBitmap32 frame(width, height);
  frame.Clear(kBlack32);
  TRect target = frame.BoundsRect();
  if (!stretched) {
    // A picture larger than the screen gets a negative offset: 2000 pixels on a width of 1920 give
    // left = -40 and a right edge of 1960, so it hangs over equally on both sides.
    const int32_t left = (width - picture.Width()) / 2, top = (height - picture.Height()) / 2;
    target = TRect{left, top, left + picture.Width(), top + picture.Height()};
  }
  frame.CopyRect(target, picture, picture.BoundsRect());

  const Pixmap pixmap = XCreatePixmap(display, root, unsigned(width), unsigned(height), unsigned(depth));
  XImage* image = XCreateImage(display, DefaultVisual(display, screen), unsigned(depth), ZPixmap, 0,
                               reinterpret_cast<char*>(frame.ScanLine(0)), unsigned(width), unsigned(height), 32,
                               width * 4);
  GC gc = XCreateGC(display, pixmap, 0, nullptr);
  XPutImage(display, pixmap, gc, image, 0, 0, 0, 0, unsigned(width), unsigned(height));
  XFreeGC(display, gc);
  image->data = nullptr;  // the frame owns the pixels
  XDestroyImage(image);

  // The pixmap another setter left is freed with the client that kept it, as setters agree.
  const Atom rootPixmap = XInternAtom(display, "_XROOTPMAP_ID", False);
  const Atom setRootPixmap = XInternAtom(display, "ESETROOT_PMAP_ID", False);
  Atom type;
  int format;
  unsigned long items, after;
  unsigned char* data = nullptr;
  // Xlib returns 32-bit items as longs, so the data can be read as a Pixmap. The type and count
  // checks keep an absent or different property from naming a client to kill.
  if (XGetWindowProperty(display, root, setRootPixmap, 0, 1, False, XA_PIXMAP, &type, &format, &items, &after,
                         &data) == Success && type == XA_PIXMAP && items == 1 && data) {
    XKillClient(display, *reinterpret_cast<Pixmap*>(data));
  }
  if (data) XFree(data);
  // Both properties get the same id; the second is the one the next call reads to find the pixmap
  // it replaces.
  XChangeProperty(display, root, rootPixmap, XA_PIXMAP, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&pixmap), 1);
  XChangeProperty(display, root, setRootPixmap, XA_PIXMAP, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&pixmap), 1);
  XSetWindowBackgroundPixmap(display, root, pixmap);
  XClearWindow(display, root);
  // Has to come before the close: by default the server destroys a client's pixmaps with its
  // connection, and both properties would then name a pixmap that is gone.
  XSetCloseDownMode(display, RetainPermanent);
  XCloseDisplay(display);
}

}  // namespace saver
