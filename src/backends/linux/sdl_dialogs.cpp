// Dialogs of the desktop back end (what they implement: sdl_dialogs.h).
#include "backends/linux/sdl_dialogs.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>

#include "backends/linux/sdl_events.h"
#include "backends/linux/sdl_windows.h"
#include "platform/font.h"
#include "text/windows1252.h"

namespace saver {
namespace {

// The right and bottom edges are outside, so a rectangle from 0 to 88 holds x = 87 but not 88.
bool Inside(const TRect& rect, int32_t x, int32_t y) {
  return x >= rect.Left && x < rect.Right && y >= rect.Top && y < rect.Bottom;
}

// Lives as long as the banner's modal loop. The destructor puts the default cursor back before
// freeing the hand, so the hand is no longer in use when it goes. The default cursor belongs to
// SDL and is not freed here.
class TCursors {
 public:
  TCursors() : FHand(SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND)), FArrow(SDL_GetDefaultCursor()) {}
  ~TCursors() {
    SDL_SetCursor(FArrow);
    if (FHand) SDL_FreeCursor(FHand);
  }
  // Falls back to the arrow when the hand cursor could not be created.
  void Use(bool hand) { SDL_SetCursor(hand && FHand ? FHand : FArrow); }

 private:
  SDL_Cursor* FHand;
  SDL_Cursor* FArrow;
};

// Runs `window` modally: this loop owns every event until `onEvent` gives an answer. Closing the
// window, or a quit signal, answers `whenClosed`; the window repaints itself when exposed.
bool RunModal(TSdlWindow& window, bool whenClosed, const std::function<std::optional<bool>(const SDL_Event&)>& onEvent) {
  const uint32_t id = window.Id();
  while (!TSdlEvents::QuitSignalled()) {
    SDL_Event event;
    // The timeout brings the loop back to the quit-signal test at least every 100 ms, even when no
    // event arrives.
    if (!SDL_WaitEventTimeout(&event, 100)) continue;
    if (event.type == SDL_WINDOWEVENT) {
      // Window events of other windows are dropped here, but mouse and key events reach onEvent
      // from whichever window they come, so the handlers compare the id themselves.
      if (event.window.windowID != id) continue;
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) return whenClosed;
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED) window.PresentAll();
      continue;
    }
    // An empty optional keeps the loop running; a contained false is an answer and ends it.
    if (std::optional<bool> answer = onEvent(event)) return *answer;
  }
  return whenClosed;
}

// A left button event on the window `id`.
bool LeftButtonOn(const SDL_Event& event, uint32_t id) {
  // SDL_Event is a union, so event.button is meaningful only after the caller has checked for a
  // mouse button event.
  return event.button.windowID == id && event.button.button == SDL_BUTTON_LEFT;
}

}  // namespace

// Sits in the top right corner with the same margin above and to the right. ShowExitBanner uses
// this one rectangle for both drawing and hit tests, so the two stay in step.
TRect CloseGlyphRect(int32_t bannerWidth) {
  const int32_t left = bannerWidth - kCloseGlyphMargin - kCloseGlyphSize;
  return TRect{left, kCloseGlyphMargin, left + kCloseGlyphSize, kCloseGlyphMargin + kCloseGlyphSize};
}

void DrawCloseGlyph(TBitmap32& target, const TRect& rect) {
  const TColor32 face = Color32(0xE0, 0xE0, 0xE0), frame = Color32(0x40, 0x40, 0x40),
                 cross = Color32(0x20, 0x20, 0x20);
  // Filling the whole square first and then all but its outermost pixels leaves a frame one pixel
  // wide.
  target.FillRect(rect, frame);
  target.FillRect(TRect{rect.Left + 1, rect.Top + 1, rect.Right - 1, rect.Bottom - 1}, face);
  // A cross two pixels thick, five pixels in from the frame.
  const int32_t inset = 5, size = rect.Width() - 2 * inset;
  // Each row sets two pixels for either stroke, one thickening to the right and the other to the
  // left. In a 20-pixel square at 0, size is 10 and the first row sets columns 5 and 6, then 14
  // and 13. Only the width is measured, so the rectangle is taken to be square.
  for (int32_t i = 0; i < size; ++i) {
    for (int32_t t = 0; t < 2; ++t) {
      target.SetPixelS(rect.Left + inset + i + t, rect.Top + inset + i, cross);
      target.SetPixelS(rect.Right - 1 - inset - i - t, rect.Top + inset + i, cross);
    }
  }
}

// Returns only once the box is answered. When no box can be shown, the message goes to stderr,
// decoded from Windows-1252.
void TSdlDialogs::MessageBox(const std::string& text, const std::string& caption, TMessageIcon) {
  if (ShowMessageWindow(text, caption)) return;
  std::fprintf(stderr, "%s: %s\n", DecodeWindows1252(caption).c_str(), DecodeWindows1252(text).c_str());
}

// False means that the box was not shown: once it is open, every way out of RunModal, closing and
// quit signals included, gives true. MessageBox relies on this to print the text only when nobody
// could have seen it.
bool TSdlDialogs::ShowMessageWindow(const std::string& text, const std::string& caption) {
  if (!FWindows || !FFonts) return false;
  const TFontSpec font{"DejaVu Sans", 10, 0};
  constexpr int32_t kPadding = 16, kButtonW = 88, kButtonH = 28, kMinWidth = 300;
  const TTextExtent extent = FFonts->TextExtent(font, text);
  // The text sets the size, with 300 as the least width: text 400 wide and 20 high gives a box of
  // 432 by 96, the height being three paddings, the text and the button.
  const int32_t w = std::max(kMinWidth, extent.Width + 2 * kPadding);
  const int32_t h = kPadding + extent.Height + kPadding + kButtonH + kPadding;
  TSdlWindow window(*FWindows);
  if (!window.CreateOwn(caption, CentredRect(FWindows->ScreenRect(), w, h), SDL_WINDOW_ALWAYS_ON_TOP)) return false;
  window.SetSize(w, h);
  const TRect button{w - kPadding - kButtonW, h - kPadding - kButtonH, w - kPadding, h - kPadding};
  TBitmap32& canvas = window.Canvas();
  // Everything is drawn once, before Show; afterwards RunModal only presents the finished canvas
  // again when the window is exposed.
  canvas.Clear(Color32(0xF0, 0xF0, 0xF0));
  FFonts->RenderText(canvas, kPadding, kPadding, text, font, Color32(0x10, 0x10, 0x10), true);
  canvas.FillRect(button, Color32(0x70, 0x70, 0x70));
  canvas.FillRect(TRect{button.Left + 1, button.Top + 1, button.Right - 1, button.Bottom - 1}, Color32(0xE1, 0xE1, 0xE1));
  const TTextExtent ok = FFonts->TextExtent(font, "OK");
  FFonts->RenderText(canvas, button.Left + (kButtonW - ok.Width) / 2, button.Top + (kButtonH - ok.Height) / 2, "OK", font,
                     Color32(0x10, 0x10, 0x10), true);
  window.Show();
  const uint32_t id = window.Id();
  // Remembers whether the last press fell on the button, so that a release there after a press
  // elsewhere does not answer the box.
  bool pressed = false;
  // Return, Enter, Escape and Space answer the box, as does a click on the button.
  return RunModal(window, true, [&](const SDL_Event& event) -> std::optional<bool> {
    if (event.type == SDL_KEYDOWN && event.key.windowID == id) {
      const SDL_Keycode key = event.key.keysym.sym;
      if (key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_ESCAPE || key == SDLK_SPACE) return true;
    } else if (event.type == SDL_MOUSEBUTTONDOWN && LeftButtonOn(event, id)) {
      pressed = Inside(button, event.button.x, event.button.y);
    } else if (event.type == SDL_MOUSEBUTTONUP && LeftButtonOn(event, id)) {
      if (pressed && Inside(button, event.button.x, event.button.y)) return true;
      pressed = false;
    }
    return std::nullopt;
  });
}

// True means that the picture was clicked. The close glyph, closing the window, a quit signal and
// a banner that could not be shown all give false. `linked` affects the cursor alone.
bool TSdlDialogs::ShowExitBanner(const TBitmap32& picture, bool linked) {
  if (!FWindows || picture.Empty()) return false;
  const int32_t w = picture.Width(), h = picture.Height();
  TSdlWindow window(*FWindows);
  if (!window.CreateOwn(kExitBannerCaption, CentredRect(FWindows->ScreenRect(), w, h),
                        SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP))
    return false;
  // The window has the picture's size, so the glyph's rectangle can be compared directly with the
  // mouse positions in events.
  const TRect glyph = CloseGlyphRect(w);
  window.SetSize(w, h);
  window.Canvas().CopyRect(window.Canvas().BoundsRect(), picture, picture.BoundsRect());
  DrawCloseGlyph(window.Canvas(), glyph);
  window.Show();
  // Declared after the window and so destroyed before it: the default cursor is back by the time
  // the window closes.
  TCursors cursors;
  const uint32_t id = window.Id();
  bool pressedOnPicture = false, pressedOnGlyph = false;
  return RunModal(window, false, [&](const SDL_Event& event) -> std::optional<bool> {
    if (event.type == SDL_MOUSEMOTION && event.motion.windowID == id) {
      // A linked picture shows the hand everywhere, an unlinked one over the glyph only.
      cursors.Use(linked || Inside(glyph, event.motion.x, event.motion.y));
    } else if (event.type == SDL_MOUSEBUTTONDOWN && LeftButtonOn(event, id)) {
      pressedOnGlyph = Inside(glyph, event.button.x, event.button.y);
      // A press anywhere off the glyph counts as one on the picture, so exactly one of the two
      // flags is set.
      pressedOnPicture = !pressedOnGlyph;
    } else if (event.type == SDL_MOUSEBUTTONUP && LeftButtonOn(event, id)) {
      // A click is a press and a release on the same control.
      const bool onGlyph = Inside(glyph, event.button.x, event.button.y);
      // Dragging out of the window before letting go cancels the click.
      const bool inWindow = Inside(TRect{0, 0, w, h}, event.button.x, event.button.y);
      if (onGlyph && pressedOnGlyph) return false;
      if (inWindow && !onGlyph && pressedOnPicture) return true;
      // A release that did not complete a click clears both flags, so the next click has to start
      // with a press of its own.
      pressedOnGlyph = pressedOnPicture = false;
    }
    return std::nullopt;
  });
}

}  // namespace saver
