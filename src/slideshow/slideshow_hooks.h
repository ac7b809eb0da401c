#pragma once
// Where the subsystems that the show calls into plug in: wallpaper, the enter sounds and the
// media players. The program's composition fills them; the show runs a step
// only when its subsystem is present.
#include <cstdint>
#include <functional>

#include "draw/types.h"

namespace saver {

struct TSlideshowHooks {
  // F2: in place of the show's own wallpaper step, when set.
  std::function<void()> SetCurrentImageAsWallpaper;
  // The enter sound of a picture (index into the enter-sound directory).
  std::function<void(int32_t)> LoadEnterSound;
  // The finish of the saver: the media players (video, music, enter sound) stopped and closed,
  // and their work files deleted.
  std::function<void()> StopMedia;
};

}  // namespace saver
