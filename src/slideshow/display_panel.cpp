/*
 * Turns an item's size mode into a rectangle in one of three ways: the whole screen, a movie
 * centred or fitted to the screen, or a position drawn from the random generator.
 */
#include "slideshow/display_panel.h"

#include "slideshow/fitting.h"

namespace saver {

namespace {

TRect Sized(int32_t left, int32_t top, int32_t width, int32_t height) {
  return TRect{left, top, left + width, top + height};
}

}  // namespace

TRect DisplayPanelBounds(int32_t mode, const TRect& movie, int32_t screenW, int32_t screenH, TRandom& random) {
  const int32_t w = movie.Width(), h = movie.Height();
  const bool fits = screenW >= w && screenH >= h;
  if (mode == 1) return Sized(0, 0, screenW, screenH);
  if ((mode == 2 || mode == 4) && fits) {
    const int32_t width = movie.Right + 1, height = movie.Bottom + 1;
    return Sized(screenW / 2 - width / 2, screenH / 2 - height / 2, width, height);
  }
  if (mode == 0 || mode == 2 || mode == 4) {
    const TRect f = FitRect(screenW, screenH, w + 1, h + 1);
    return Sized(f.Left, f.Top, f.Width() + 1, f.Height() + 1);
  }
  if (!fits) {
    const TRect f = FitRect(screenW, screenH, w, h);
    const int32_t width = f.Width(), height = f.Height();
    // Left is drawn in its own statement because C++ leaves the evaluation order of arguments
    // open. Here left is drawn before top; the branch below draws top first.
    const int32_t left = random.Next(screenW - width);
    return Sized(left, random.Next(screenH - height), width, height);
  }
  const int32_t width = movie.Right + 1, height = movie.Bottom + 1;
  const int32_t top = random.Next(screenH - height);
  return Sized(random.Next(screenW - width), top, width, height);
}

}  // namespace saver
