// Mask and logo overlays, and the item captions.
#include <algorithm>

#include "draw/bitmap_helpers.h"
#include "draw/colour.h"
#include "package/item_access.h"
#include "pictures/picture_reader.h"
#include "platform/font.h"
#include "platform/work_folder.h"
#include "slideshow/fitting.h"
#include "slideshow/item_pictures.h"
#include "slideshow/slideshow.h"

namespace saver {

inline constexpr const char* kDefaultCaptionFont = "Verdana";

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

void TSlideshow::DrawItemCaption(int32_t index, TBitmap32& frame) {
  if (index < 0 || size_t(index) >= FPackage.Pictures.size()) return;
  const TSCPictureEntry& e = FPackage.Pictures[size_t(index)];
  if (e.CaptionText.empty()) return;
  DrawOverlayText(frame, e.CaptionText, e.CaptionColor, e.CaptionBackColor, e.CaptionFont,
                  e.CaptionSize, e.CaptionStyle, e.CaptionAnchor, e.CaptionX, e.CaptionY,
                  e.CaptionTransparent != 0, e.CaptionMultiLine != 0, e.CaptionShadow != 0);
}

void TSlideshow::DrawOverlayText(TBitmap32& target, const std::string& text, TColor fontColor,
                                TColor boxColor, const std::string& fontName, int32_t size,
                                int32_t style, int32_t anchor, int32_t mx, int32_t my,
                                bool transparent, bool multiLine, bool shadow) {
  TFontEngine* fonts = FPlatform.Fonts;
  if (!fonts) return;
  // Letters taller than the frame show nothing more than frame-high ones do, and cost the square
  // of their size to draw: the size is kept to the frame's height.
  const int32_t frameHigh = std::max(1, target.Height() * kPointsPerInch / kScreenDpi);
  if (PointsToPixels(size) > target.Height()) size = frameHigh;
  TFontSpec font{fontName.empty() ? kDefaultCaptionFont : fontName, size, uint8_t(style & 0x0F)};
  TTextExtent extent = fonts->TextExtent(font, text);
  int32_t lineStep = fonts->LineHeight(font);
  TRect t = PlaceOnArea(target.Width(), target.Height(), extent.Width, extent.Height, anchor, mx, my);
  if (!transparent)
    target.FillRect(TRect{t.Left - 5, t.Top - 5, t.Right + 5, t.Bottom + 5}, ColorToPixel(boxColor));
  const TColor32 colour = ColorToPixel(fontColor);
  if (multiLine) {
    int32_t top = t.Top;
    for (std::string_view line : SplitTextLines(text)) {
      if (shadow) fonts->RenderText(target, t.Left + 1, top + 1, line, font, kBlack32, true);
      fonts->RenderText(target, t.Left, top, line, font, colour, true);
      top += lineStep;
    }
  } else {
    // The system's plain text drawing, clipped to the text's rectangle.
    if (shadow) {
      TRect s{t.Left + 1, t.Top + 1, t.Right + 1, t.Bottom + 1};
      fonts->RenderText(target, s, s.Left, s.Top, text, font, kBlack32, false);
    }
    fonts->RenderText(target, t, t.Left, t.Top, text, font, colour, false);
  }
}

}  // namespace saver
