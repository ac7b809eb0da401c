// Mask and logo overlays, and the item captions.
#include <algorithm>

#include "draw/bitmap_helpers.h"
#include "draw/colour.h"
#include "draw/soft_shadow.h"
#include "package/item_access.h"
#include "pictures/picture_reader.h"
#include "platform/font.h"
#include "platform/work_folder.h"
#include "slideshow/fitting.h"
#include "slideshow/item_pictures.h"
#include "slideshow/slideshow.h"

namespace saver {

inline constexpr const char* kDefaultCaptionFont = "Verdana";

namespace {

TRect Union(const TRect& a, const TRect& b) {
  if (a.IsEmpty()) return b;
  if (b.IsEmpty()) return a;
  return TRect{std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right), std::max(a.Bottom, b.Bottom)};
}

}  // namespace

void TSlideshow::LoadMask(int32_t index, TBitmap32& target) {
  target.SetSize(0, 0);
  if (index < 0 || size_t(index) >= FPackage.Masks.size() || !FPlatform.WorkFolder) return;
  const TSCMaskEntry& entry = FPackage.Masks[size_t(index)];
  try {
    target = LoadPictureItem(FPackage, *FPlatform.WorkFolder, MaskSource(FPackage, entry), MaskFileName(entry));
    // A bitmap mask is taken as it is; the other formats are made opaque.
    if (entry.MaskFormat != 0) target.ResetAlpha(255);
  } catch (...) {
    // An empty mask hides its picture: the frame shows the background, logo and caption only.
    target.SetSize(0, 0);
  }
}

void TSlideshow::LoadLogo() {
  LogoBitmap.SetSize(0, 0);
  const TSCFixedSizeInfo& fixed = FPackage.Fixed;
  if (fixed.LogoPackedSize <= 0 || !FPlatform.WorkFolder) return;
  try {
    TBitmap32 picture = LoadPictureItem(FPackage, *FPlatform.WorkFolder, LogoSource(FPackage), LogoFileName(fixed));
    LogoBitmap.SetSize(picture.Width(), picture.Height());
    // The background is the transparent colour as an opaque colour (white for none).
    LogoBitmap.Clear(ColorToPixel(fixed.LogoTransparentColor == kColorNone ? 0xFFFFFF
                                                                            : fixed.LogoTransparentColor));
    picture.DrawMode = TDrawMode::dmBlend;
    LogoBitmap.Draw(0, 0, picture);
    LogoBitmap.ResetAlpha(255);
    if (fixed.LogoTransparentColor != kColorNone) {
      TColor32 key = ColorToPixel(fixed.LogoTransparentColor) | 0xFF000000u;
      for (int32_t y = 0; y < LogoBitmap.Height(); ++y) {
        TColor32* row = LogoBitmap.ScanLine(y);
        for (int32_t x = 0; x < LogoBitmap.Width(); ++x)
          if (row[x] == key) row[x] = 0;
      }
    }
  } catch (...) {
    // A logo that cannot be loaded is skipped.
  }
}

void TSlideshow::DrawLogo(TBitmap32& frame) {
  if (LogoBitmap.Empty()) return;
  const TSCFixedSizeInfo& fixed = FPackage.Fixed;
  TRect r = PlaceOnArea(frame.Width(), frame.Height(), LogoBitmap.Width(), LogoBitmap.Height(),
                        fixed.LogoPosition, fixed.LogoMarginX, fixed.LogoMarginY);
  LogoBitmap.DrawMode = TDrawMode::dmBlend;
  frame.Draw(r.Left, r.Top, LogoBitmap);
}

TRect TSlideshow::DrawItemCaption(int32_t index, TBitmap32& frame) {
  if (index < 0 || size_t(index) >= FPackage.Pictures.size()) return TRect{};
  const TSCPictureEntry& e = FPackage.Pictures[size_t(index)];
  if (e.CaptionText.empty()) return TRect{};
  return DrawOverlayText(frame, e.CaptionText, e.CaptionColor, e.CaptionBackColor, e.CaptionFont, e.CaptionSize,
                         e.CaptionStyle, e.CaptionAnchor, e.CaptionX, e.CaptionY, e.CaptionTransparent != 0,
                         e.CaptionMultiLine != 0, CaptionShadowOf(e.CaptionShadow));
}

TRect TSlideshow::DrawOverlayText(TBitmap32& target, const std::string& text, TColor fontColor,
                                  TColor boxColor, const std::string& fontName, int32_t size,
                                  int32_t style, int32_t anchor, int32_t mx, int32_t my,
                                  bool transparent, bool multiLine, TCaptionShadow shadow) {
  TFontEngine* fonts = FPlatform.Fonts;
  if (!fonts) return TRect{};
  // Letters taller than the frame show nothing more than frame-high ones do, and cost the square
  // of their size to draw: the size is kept to the frame's height.
  const int32_t frameHigh = std::max(1, target.Height() * kPointsPerInch / kScreenDpi);
  if (PointsToPixels(size) > target.Height()) size = frameHigh;
  TFontSpec font{fontName.empty() ? kDefaultCaptionFont : fontName, size, uint8_t(style & 0x0F)};
  TTextExtent extent = fonts->TextExtent(font, text);
  int32_t lineStep = fonts->LineHeight(font);
  TRect t = PlaceOnArea(target.Width(), target.Height(), extent.Width, extent.Height, anchor, mx, my);
  TRect covered = t;
  if (!transparent) {
    covered = TRect{t.Left - 5, t.Top - 5, t.Right + 5, t.Bottom + 5};
    target.FillRect(covered, ColorToPixel(boxColor));
  }
  // The text with its first line's top-left corner at (x, y): line by line with smoothed letters,
  // or the system's plain text drawing clipped to the text's rectangle there.
  const auto drawText = [&](TBitmap32& into, int32_t x, int32_t y, TColor32 colour) {
    if (multiLine) {
      for (std::string_view line : SplitTextLines(text)) {
        fonts->RenderText(into, x, y, line, font, colour, true);
        y += lineStep;
      }
    } else {
      fonts->RenderText(into, TRect{x, y, x + t.Width(), y + t.Height()}, x, y, text, font, colour, false);
    }
  };
  if (shadow == TCaptionShadow::Soft) {
    const TRect drawn = DrawSoftShadow(target, t, PointsToPixels(size),
                                       [&](TBitmap32& into, int32_t x, int32_t y) { drawText(into, x, y, kWhite32); });
    covered = Union(covered, drawn);
  } else if (shadow == TCaptionShadow::Hard) {
    drawText(target, t.Left + 1, t.Top + 1, kBlack32);
    covered = Union(covered, TRect{t.Left, t.Top, t.Right + 1, t.Bottom + 1});
  }
  drawText(target, t.Left, t.Top, ColorToPixel(fontColor));
  return IntersectRect(covered, target.BoundsRect());
}

}  // namespace saver
