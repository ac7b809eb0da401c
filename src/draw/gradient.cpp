#include "draw/gradient.h"

#include <array>
#include <vector>

#include "draw/brush_fill.h"
#include "draw/region.h"

namespace saver {

namespace {

constexpr std::array<uint8_t, 8> kStyleOfIndex = {
    kGradientTopToBottom,     kGradientLeftToRight,     kGradientEllipses,     kGradientRectangles,
    kGradientMirrorTopBottom, kGradientMirrorLeftRight, kGradientTriangleFans, kGradientDiagonal};

// The step colours between two colour values; channels wrap modulo 256 as the byte stores did.
class TColorSteps {
 public:
  TColorSteps(TColor c0, TColor c1)
      : FR0(c0 & 0xFF), FG0((c0 >> 8) & 0xFF), FB0((c0 >> 16) & 0xFF),
        FDr(int32_t(c1 & 0xFF) - FR0), FDg(int32_t((c1 >> 8) & 0xFF) - FG0),
        FDb(int32_t((c1 >> 16) & 0xFF) - FB0) {}

  TColor32 Step(int32_t i, int32_t steps) const {
    // A zero denominator only comes with i = 0 (one-pixel-thin mirrored styles); MulDiv's -1
    // there would shift every channel by one, while step 0 is c0 by definition.
    if (steps == 0) return Color32(uint8_t(FR0), uint8_t(FG0), uint8_t(FB0));
    return Color32(uint8_t(FR0 + MulDiv(i, FDr, steps)), uint8_t(FG0 + MulDiv(i, FDg, steps)),
                   uint8_t(FB0 + MulDiv(i, FDb, steps)));
  }

 private:
  int32_t FR0, FG0, FB0;
  int32_t FDr, FDg, FDb;
};

// Floating-point shape bounds become pixels by truncation toward zero.
int32_t Trunc(double v) { return int32_t(v); }

// One style as its sequence of steps: step i paints Region(i) (the union of the step's shapes,
// which share one colour) with Colour(i).
class TGradientSteps {
 public:
  virtual ~TGradientSteps() = default;
  virtual int32_t Count() const = 0;
  virtual TRegion Region(int32_t i) const = 0;
  virtual TColor32 Colour(int32_t i) const = 0;
  // Each step lies over most of the one before: painting back to front pays off.
  virtual bool Stacked() const { return false; }
};

class TLeftToRight : public TGradientSteps {
 public:
  TLeftToRight(const TColorSteps& steps, int32_t w, int32_t h) : FSteps(steps), FW(w), FH(h) {}
  int32_t Count() const override { return 256; }
  TRegion Region(int32_t i) const override {
    return TRegion::Rectangle(MulDiv(i, FW, 256), 0, MulDiv(i + 1, FW, 256), FH);
  }
  TColor32 Colour(int32_t i) const override { return FSteps.Step(i, 255); }

 private:
  const TColorSteps& FSteps;
  int32_t FW, FH;
};

class TTopToBottom : public TGradientSteps {
 public:
  TTopToBottom(const TColorSteps& steps, int32_t w, int32_t h) : FSteps(steps), FW(w), FH(h) {}
  int32_t Count() const override { return 256; }
  TRegion Region(int32_t i) const override {
    return TRegion::Rectangle(0, MulDiv(i, FH, 256), FW, MulDiv(i + 1, FH, 256));
  }
  TColor32 Colour(int32_t i) const override { return FSteps.Step(i, 255); }

 private:
  const TColorSteps& FSteps;
  int32_t FW, FH;
};

// Ellipses and rectangles move their bounds by repeated floating-point addition; the bounds are
// summed up front in the same order so that every step sees the very same values.
class TShrinkingShapes : public TGradientSteps {
 public:
  TShrinkingShapes(const TColorSteps& steps, bool ellipses, int32_t w, int32_t h)
      : FSteps(steps), FEllipses(ellipses) {
    if (ellipses) {
      double x1 = -w / 4.0, x2 = w + w / 4.0 + 4, y1 = -h / 4.0, y2 = h + h / 4.0 + 4;
      const double sx = (w / 4.0 + w / 2.0) / 155, sy = (h / 4.0 + h / 2.0) / 155;
      for (int32_t i = 0; i <= 155; ++i) {  // shrink first, then draw
        x1 += sx;
        x2 -= sx;
        y1 += sy;
        y2 -= sy;
        FBounds.push_back(TRect{Trunc(x1), Trunc(y1), Trunc(x2), Trunc(y2)});
      }
    } else {
      double x1 = 0, x2 = w, y1 = 0, y2 = h;
      const double sx = w / 2.0 / 255, sy = h / 2.0 / 255;
      for (int32_t i = 0; i <= 255; ++i) {  // draw first, then shrink
        FBounds.push_back(TRect{Trunc(x1), Trunc(y1), Trunc(x2), Trunc(y2)});
        x1 += sx;
        x2 -= sx;
        y1 += sy;
        y2 -= sy;
      }
    }
  }
  int32_t Count() const override { return int32_t(FBounds.size()); }
  TRegion Region(int32_t i) const override {
    const TRect& b = FBounds[size_t(i)];
    return FEllipses ? TRegion::Ellipse(b.Left, b.Top, b.Right, b.Bottom) : TRegion::Rectangle(b);
  }
  TColor32 Colour(int32_t i) const override { return FSteps.Step(i, Count() - 1); }
  bool Stacked() const override { return true; }

 private:
  const TColorSteps& FSteps;
  bool FEllipses;
  std::vector<TRect> FBounds;
};

// One-pixel bands from both edges toward the middle, rows (top and bottom) or columns.
class TMirrored : public TGradientSteps {
 public:
  TMirrored(const TColorSteps& steps, bool rows, int32_t w, int32_t h)
      : FSteps(steps), FRows(rows), FW(w), FH(h) {}
  int32_t Count() const override { return Half() + 1; }
  TRegion Region(int32_t i) const override {
    if (FRows)
      return TRegion::Combine(TRegion::Rectangle(0, i, FW, i + 1),
                              TRegion::Rectangle(0, FH - i, FW, FH - i - 1), TCombineMode::Or);
    return TRegion::Combine(TRegion::Rectangle(i, 0, i + 1, FH),
                            TRegion::Rectangle(FW - i, 0, FW - i - 1, FH), TCombineMode::Or);
  }
  TColor32 Colour(int32_t i) const override { return FSteps.Step(i, Half()); }

 private:
  int32_t Half() const { return FRows ? FH / 2 : FW / 2; }
  const TColorSteps& FSteps;
  bool FRows;
  int32_t FW, FH;
};

class TTriangleFans : public TGradientSteps {
 public:
  TTriangleFans(const TColorSteps& steps, int32_t w, int32_t h) : FSteps(steps), FW(w), FH(h) {}
  int32_t Count() const override { return 256; }
  TRegion Region(int32_t i) const override {
    const TPoint centre{FW / 2, FH / 2};
    const int32_t xa = MulDiv(i, FW, 255), xb = MulDiv(i + 1, FW, 255);
    const int32_t ya = MulDiv(i, FH, 255), yb = MulDiv(i + 1, FH, 255);
    // Each fan piece is a four-point polygon repeating its third point, filled by the
    // surface's default alternate rule.
    const TPoint left[] = {centre, {0, ya}, {0, yb}, {0, yb}};
    const TPoint right[] = {centre, {FW, FH - ya}, {FW, FH - yb}, {FW, FH - yb}};
    const TPoint top[] = {centre, {xa, 0}, {xb, 0}, {xb, 0}};
    const TPoint bottom[] = {centre, {FW - xa, FH}, {FW - xb, FH}, {FW - xb, FH}};
    TRegion r = TRegion::Polygon(left, TPolyFillMode::Alternate);
    r = TRegion::Combine(r, TRegion::Polygon(right, TPolyFillMode::Alternate), TCombineMode::Or);
    r = TRegion::Combine(r, TRegion::Polygon(top, TPolyFillMode::Alternate), TCombineMode::Or);
    return TRegion::Combine(r, TRegion::Polygon(bottom, TPolyFillMode::Alternate), TCombineMode::Or);
  }
  TColor32 Colour(int32_t i) const override { return FSteps.Step(i, 255); }

 private:
  const TColorSteps& FSteps;
  int32_t FW, FH;
};

class TDiagonal : public TGradientSteps {
 public:
  TDiagonal(const TColorSteps& steps, int32_t w, int32_t h) : FSteps(steps), FW(w), FH(h) {}
  int32_t Count() const override { return 256; }
  TRegion Region(int32_t i) const override {
    const int32_t x = MulDiv(i, FW / 2, 255), y = MulDiv(i, FH / 2, 255);
    const TPoint quad[] = {{x, y}, {0, FH}, {FW - x, FH - y}, {FW, 0}};
    return TRegion::Polygon(quad, TPolyFillMode::Alternate);
  }
  TColor32 Colour(int32_t i) const override { return FSteps.Step(i, 255); }
  bool Stacked() const override { return true; }

 private:
  const TColorSteps& FSteps;
  int32_t FW, FH;
};

void PaintSteps(TBitmap32& work, const TGradientSteps& steps, TGradientPainting painting) {
  if (painting == TGradientPainting::InOrder || !steps.Stacked()) {
    for (int32_t i = 0; i < steps.Count(); ++i) FillRegion(work, steps.Region(i), steps.Colour(i));
    return;
  }
  // Later steps paint over earlier ones, so walking backwards each step only shows where no
  // later step has been: one write per pixel instead of one per shape. Side-by-side steps
  // (bands, fans) overlap little and are cheaper in order.
  const TRegion bounds = TRegion::Rectangle(work.BoundsRect());
  TRegion covered;
  for (int32_t i = steps.Count() - 1; i >= 0; --i) {
    const TRegion shape = TRegion::Combine(steps.Region(i), bounds, TCombineMode::And);
    FillRegion(work, TRegion::Combine(shape, covered, TCombineMode::Diff), steps.Colour(i));
    covered = TRegion::Combine(covered, shape, TCombineMode::Or);
  }
}

}  // namespace

int32_t MulDiv(int32_t number, int32_t numerator, int32_t denominator) {
  if (denominator == 0) return -1;
  int64_t product = int64_t(number) * numerator;
  int64_t divisor = denominator;
  if (divisor < 0) {
    product = -product;
    divisor = -divisor;
  }
  const int64_t magnitude = ((product < 0 ? -product : product) + divisor / 2) / divisor;
  const int64_t result = product < 0 ? -magnitude : magnitude;
  if (result > 2147483647 || result < -2147483647) return -1;
  return int32_t(result);
}

uint8_t GradientStyleTable(int32_t gradientIndex) {
  if (gradientIndex < 1 || gradientIndex > int32_t(kStyleOfIndex.size())) return kStyleOfIndex[0];
  return kStyleOfIndex[size_t(gradientIndex - 1)];
}

void GradientFill(TBitmap32& canvas, uint8_t style, TColor c0, const TRect& rect, TColor c1,
                  TGradientPainting painting) {
  const int32_t w = rect.Right, h = rect.Bottom;
  if (w <= 0 || h <= 0) return;
  // The gradient starts black, and stays so wherever no shape reaches. A canvas of exactly the
  // gradient's size is painted in place; any other gets it painted off the canvas and copied to
  // its top-left corner.
  const bool inPlace = canvas.Width() == w && canvas.Height() == h;
  TBitmap32 offCanvas;
  if (!inPlace) offCanvas.SetSize(w, h);
  TBitmap32& work = inPlace ? canvas : offCanvas;
  work.Clear(kBlack32);
  const TColorSteps colours(c0, c1);
  switch (style) {
    case kGradientLeftToRight: PaintSteps(work, TLeftToRight(colours, w, h), painting); break;
    case kGradientTopToBottom: PaintSteps(work, TTopToBottom(colours, w, h), painting); break;
    case kGradientEllipses: PaintSteps(work, TShrinkingShapes(colours, true, w, h), painting); break;
    case kGradientRectangles: PaintSteps(work, TShrinkingShapes(colours, false, w, h), painting); break;
    case kGradientMirrorTopBottom: PaintSteps(work, TMirrored(colours, true, w, h), painting); break;
    case kGradientMirrorLeftRight: PaintSteps(work, TMirrored(colours, false, w, h), painting); break;
    case kGradientTriangleFans: PaintSteps(work, TTriangleFans(colours, w, h), painting); break;
    case kGradientDiagonal: PaintSteps(work, TDiagonal(colours, w, h), painting); break;
    default: break;
  }
  if (inPlace) return;
  work.DrawMode = TDrawMode::dmOpaque;
  canvas.Draw(0, 0, work);
}

}  // namespace saver
