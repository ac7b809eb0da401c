/*
 * Draws the presentation's control panel pixel by pixel into a new bitmap and answers which button
 * a point hits. Drawing and hit testing both take their rectangles from PresButtonRect, so a
 * button is hit where it is drawn. No state is kept: the caller passes the enabled flags on each
 * draw, and points must be relative to the panel's top left corner.
 */
#include "slideshow/pres_panel.h"

#include <cmath>

namespace saver {

namespace {

constexpr int32_t kButtonSize = 32;  // a 28 x 28 glyph inside a 2-pixel bevelled border
constexpr int32_t kButtonGap = 4;
constexpr TColor32 kFace = 0xFFD4D0C8u, kLight = 0xFFFFFFFFu, kShadow = 0xFF808080u, kDark = 0xFF404040u;
constexpr TColor32 kGlyph = 0xFF202020u, kGlyphDisabled = 0xFFA0A0A0u;

// Indexed by the action's number, so the rows must keep the order of TPresAction. The accelerators
// are capitals because PresentationKey compares them with the key code as it comes.
constexpr TPresActionInfo kInfos[kPresActionCount] = {
    {"&Play", "Play", 'P'}, {"P&ause", "Pause", 'A'}, {"&Back", "Back", 'B'},
    {"&Next", "Next", 'N'}, {"&Close", "Close", 'C'},
};

// Clips to the bitmap, so a rectangle reaching past an edge is cut off there.
void Fill(TBitmap32& b, const TRect& r, TColor32 c) {
  for (int32_t y = std::max(r.Top, 0); y < std::min(r.Bottom, b.Height()); ++y)
    for (int32_t x = std::max(r.Left, 0); x < std::min(r.Right, b.Width()); ++x) b.SetPixel(x, y, c);
}

// A raised bevel of one pixel around `r`.
void Raised(TBitmap32& b, const TRect& r, TColor32 light, TColor32 shadow) {
  Fill(b, TRect{r.Left, r.Top, r.Right, r.Top + 1}, light);
  Fill(b, TRect{r.Left, r.Top, r.Left + 1, r.Bottom}, light);
  // Drawn after the light edges, so the shadow takes the top right and bottom left corner pixels.
  Fill(b, TRect{r.Left, r.Bottom - 1, r.Right, r.Bottom}, shadow);
  Fill(b, TRect{r.Right - 1, r.Top, r.Right, r.Bottom}, shadow);
}

// A triangle pointing right (dir 1) or left (dir -1) within the box.
void Triangle(TBitmap32& b, const TRect& box, int dir, TColor32 c) {
  const int32_t h = box.Height(), w = box.Width();
  for (int32_t y = 0; y < h; ++y) {
    const double half = h / 2.0, d = std::abs(y + 0.5 - half);
    // The row's length shrinks linearly with its distance from the middle, rounded to the nearest
    // pixel. For a box 14 wide and 16 high, row 0 gets 1 pixel and row 7 gets 13.
    const int32_t len = int32_t((half - d) / half * w + 0.5);
    for (int32_t x = 0; x < len; ++x) b.SetPixel(dir > 0 ? box.Left + x : box.Right - 1 - x, box.Top + y, c);
  }
}

void Glyph(TBitmap32& b, TPresAction action, const TRect& g, TColor32 c) {
  // The glyph's 28 x 28 square; the shapes keep to its middle.
  const int32_t cx = g.Left + 14, cy = g.Top + 14;
  switch (action) {
    case TPresAction::ActPlay:
      Triangle(b, TRect{cx - 6, cy - 8, cx + 8, cy + 8}, 1, c);
      break;
    case TPresAction::ActPause:
      Fill(b, TRect{cx - 7, cy - 8, cx - 2, cy + 8}, c);
      Fill(b, TRect{cx + 2, cy - 8, cx + 7, cy + 8}, c);
      break;
    case TPresAction::ActBack:
      Fill(b, TRect{cx - 9, cy - 8, cx - 6, cy + 8}, c);
      Triangle(b, TRect{cx - 6, cy - 8, cx + 1, cy + 8}, -1, c);
      Triangle(b, TRect{cx + 1, cy - 8, cx + 8, cy + 8}, -1, c);
      break;
    case TPresAction::ActNext:
      Triangle(b, TRect{cx - 8, cy - 8, cx - 1, cy + 8}, 1, c);
      Triangle(b, TRect{cx - 1, cy - 8, cx + 6, cy + 8}, 1, c);
      Fill(b, TRect{cx + 6, cy - 8, cx + 9, cy + 8}, c);
      break;
    case TPresAction::ActClose:
      for (int32_t i = -7; i <= 7; ++i)
        for (int32_t t = -1; t <= 1; ++t) {
          b.SetPixel(cx + i + t, cy + i, c);
          b.SetPixel(cx + i + t, cy - i, c);
        }
      break;
  }
}

}  // namespace

const TPresActionInfo& PresActionInfo(TPresAction action) { return kInfos[int(action)]; }

TRect PresButtonRect(TPresAction action) {
  const int32_t total = kPresActionCount * kButtonSize + (kPresActionCount - 1) * kButtonGap;
  // The row of buttons is 5 * 32 + 4 * 4 = 176 wide, so it starts at (193 - 176) / 2 = 8, and the
  // next buttons follow at 44, 80, 116 and 152.
  const int32_t left = (kPresPanelWidth - total) / 2 + int(action) * (kButtonSize + kButtonGap);
  const int32_t top = (kPresPanelHeight - kButtonSize) / 2;
  return TRect{left, top, left + kButtonSize, top + kButtonSize};
}

// Right and bottom edges are exclusive. The gaps belong to no button: x = 39 is still Play, 40 to
// 43 give nullopt, 44 is Pause.
std::optional<TPresAction> PresButtonAt(TPoint point) {
  for (int i = 0; i < kPresActionCount; ++i) {
    const TRect r = PresButtonRect(TPresAction(i));
    if (point.X >= r.Left && point.X < r.Right && point.Y >= r.Top && point.Y < r.Bottom) return TPresAction(i);
  }
  return std::nullopt;
}

TBitmap32 DrawPresPanel(const TPresActionStates& enabled) {
  TBitmap32 panel(kPresPanelWidth, kPresPanelHeight);
  Fill(panel, panel.BoundsRect(), kFace);
  Raised(panel, panel.BoundsRect(), kLight, kShadow);
  for (int i = 0; i < kPresActionCount; ++i) {
    const TRect r = PresButtonRect(TPresAction(i));
    Raised(panel, r, kLight, kDark);
    // The inner ring's light sides have the face colour, so only its shadow shows, which thickens
    // the dark sides to two pixels.
    Raised(panel, TRect{r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1}, kFace, kShadow);
    Glyph(panel, TPresAction(i), TRect{r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2},
          enabled[size_t(i)] ? kGlyph : kGlyphDisabled);
  }
  return panel;
}

}  // namespace saver
