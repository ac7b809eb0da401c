#pragma once
// Regions: sets of whole pixels built by the pixel rules of the windowing system's region
// constructors (rectangle, rounded rectangle, ellipse, polygon), combined as sets, and used as
// the clip of a copy between bitmaps.
//
// A region is held as horizontal bands: each band is a run of rows [Top, Bottom) that share one
// sorted list of disjoint, non-touching spans [X0, X1). Touching bands with equal spans are
// merged, so every pixel set has exactly one form and equality is a plain comparison. A
// full-frame ellipse is one band per row with one span each: building it and copying through it
// cost about as much as copying the frame.
#include <cstdint>
#include <span>
#include <vector>

#include "draw/bitmap32.h"
#include "draw/types.h"

namespace saver {

// Polygon fill rules, with the values the windowing system gives them.
enum class TPolyFillMode : int32_t { Alternate = 1, Winding = 2 };

enum class TCombineMode { And, Or, Xor, Diff };

struct TRegionSpan {
  int32_t X0 = 0;
  int32_t X1 = 0;
  friend bool operator==(const TRegionSpan&, const TRegionSpan&) = default;
};

struct TRegionBand {
  int32_t Top = 0;
  int32_t Bottom = 0;
  uint32_t First = 0;  // index of the band's first span
  uint32_t Count = 0;
  friend bool operator==(const TRegionBand&, const TRegionBand&) = default;
};

class TRegion {
 public:
  TRegion() = default;  // empty

  // Left and top inside, right and bottom outside; each axis sorted on its own.
  static TRegion Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom);
  static TRegion Rectangle(const TRect& rect) {
    return Rectangle(rect.Left, rect.Top, rect.Right, rect.Bottom);
  }
  // The rounded rectangle with corners of an ellipse w x h. It never reaches column right - 1
  // or row bottom - 1, and its corner insets come from integer error stepping, not from an
  // ellipse equation, because only the stepping gives the measured pixels.
  static TRegion RoundRect(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t w,
                           int32_t h);
  // The ellipse inside the box: the rounded rectangle whose corners are the whole box.
  static TRegion Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom);
  // The polygon through the points, closed from the last to the first. Integer point (x, y) is
  // inside when the polygon covers it with left and top edges included, right and bottom edges
  // excluded. Fewer than 3 points, collinear points or an unknown fill mode give an empty region.
  static TRegion Polygon(std::span<const TPoint> points, TPolyFillMode mode);

  // Set operations on pixels; Diff is a minus b.
  static TRegion Combine(const TRegion& a, const TRegion& b, TCombineMode mode);

  bool IsEmpty() const { return FBands.empty(); }
  // Tight box, right and bottom exclusive; (0, 0, 0, 0) when empty.
  TRect BoundingBox() const { return FBox; }
  // The tight box of the part inside `bounds` (the clip box of a surface of that size).
  TRect ClipBox(const TRect& bounds) const;
  bool Contains(int32_t x, int32_t y) const;
  int64_t PixelCount() const;

  // Calls visit(y, x0, x1) for every row piece [x0, x1) of row y inside `bounds`, top to bottom
  // and left to right within a row.
  template <class TVisit>
  void VisitSpans(const TRect& bounds, TVisit&& visit) const;

  std::span<const TRegionBand> Bands() const { return FBands; }
  std::span<const TRegionSpan> Spans(const TRegionBand& band) const {
    return std::span<const TRegionSpan>(FSpans).subspan(band.First, band.Count);
  }

  friend bool operator==(const TRegion& a, const TRegion& b) {
    if (a.FBands.size() != b.FBands.size()) return false;
    for (size_t i = 0; i < a.FBands.size(); ++i) {
      const TRegionBand& p = a.FBands[i];
      const TRegionBand& q = b.FBands[i];
      if (p.Top != q.Top || p.Bottom != q.Bottom || p.Count != q.Count) return false;
      for (uint32_t k = 0; k < p.Count; ++k)
        if (a.FSpans[p.First + k] != b.FSpans[q.First + k]) return false;
    }
    return true;
  }

 private:
  friend class TRegionBuilder;
  std::vector<TRegionBand> FBands;
  std::vector<TRegionSpan> FSpans;
  TRect FBox;
};

template <class TVisit>
void TRegion::VisitSpans(const TRect& bounds, TVisit&& visit) const {
  if (bounds.IsEmpty()) return;
  size_t lo = 0, hi = FBands.size();
  while (lo < hi) {  // first band that ends below bounds.Top
    const size_t mid = (lo + hi) / 2;
    if (FBands[mid].Bottom <= bounds.Top) lo = mid + 1; else hi = mid;
  }
  for (size_t b = lo; b < FBands.size() && FBands[b].Top < bounds.Bottom; ++b) {
    const TRegionBand& band = FBands[b];
    const TRegionSpan* first = FSpans.data() + band.First;
    const TRegionSpan* last = first + band.Count;
    while (first < last && first->X1 <= bounds.Left) ++first;
    const TRegionSpan* end = first;
    while (end < last && end->X0 < bounds.Right) ++end;
    if (first == end) continue;
    const int32_t y1 = band.Bottom < bounds.Bottom ? band.Bottom : bounds.Bottom;
    for (int32_t y = band.Top > bounds.Top ? band.Top : bounds.Top; y < y1; ++y) {
      for (const TRegionSpan* s = first; s < end; ++s) {
        visit(y, s->X0 > bounds.Left ? s->X0 : bounds.Left, s->X1 < bounds.Right ? s->X1 : bounds.Right);
      }
    }
  }
}

// Appends bands top to bottom and keeps the region in its single form.
class TRegionBuilder {
 public:
  // `spans` sorted, disjoint and not touching; rows must not go back above the last band.
  void AddBand(int32_t top, int32_t bottom, std::span<const TRegionSpan> spans);
  void AddRow(int32_t y, int32_t x0, int32_t x1) {
    const TRegionSpan span{x0, x1};
    if (x0 < x1) AddBand(y, y + 1, std::span<const TRegionSpan>(&span, 1));
  }
  TRegion Finish();

 private:
  TRegion FRegion;
};

// Copies srcRect of src to dst with its top-left corner at (dstX, dstY), changing only the pixels
// whose destination lies inside `clip` (in dst's coordinates) and inside both bitmaps. A plain
// copy: alpha goes along, nothing is blended.
void CopyThroughRegion(TBitmap32& dst, int32_t dstX, int32_t dstY, const TBitmap32& src,
                       const TRect& srcRect, const TRegion& clip);
// The same place in both bitmaps.
void CopyThroughRegion(TBitmap32& dst, const TBitmap32& src, const TRegion& clip);

}  // namespace saver
