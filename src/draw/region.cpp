/*
 * Represents pixel sets as bands of rows, top to bottom, each with sorted spans whose right end is
 * exclusive, like a band's bottom. Shapes and set operations produce rows in ascending order and
 * pass them to TRegionBuilder, which joins neighbouring bands with equal spans and computes the
 * bounding box at the end. The queries and the set operations rely on that order.
 * CopyThroughRegion uses a region as a clip in destination coordinates.
 */
#include "draw/region.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

namespace saver {

namespace {

// Keeps 64-bit intermediate coordinates inside the pixel range a bitmap can have.
int32_t Clamp32(int64_t v) {
  return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                     std::numeric_limits<int32_t>::max()));
}

int64_t CeilDiv(int64_t num, int64_t den) {  // den > 0
  // Division truncates toward zero, which already rounds negative quotients up, so only positive
  // ones need the correction: 7 / 2 gives 4, -7 / 2 gives -3.
  int64_t q = num / den;
  if (num % den != 0 && num > 0) ++q;
  return q;
}

bool Inside(TCombineMode mode, bool inA, bool inB) {
  switch (mode) {
    case TCombineMode::And: return inA && inB;
    case TCombineMode::Or: return inA || inB;
    case TCombineMode::Xor: return inA != inB;
    case TCombineMode::Diff: return inA && !inB;
  }
  return false;
}

// Merges two span lists of one row piece by a set operation. Each list's endpoints are strictly
// increasing (spans never touch), so walking the endpoints of both in order and tracking "inside
// A" and "inside B" gives the result spans, already in the single form.
void CombineSpans(std::span<const TRegionSpan> a, std::span<const TRegionSpan> b,
                  TCombineMode mode, std::vector<TRegionSpan>& out) {
  out.clear();
  const size_t na = a.size() * 2, nb = b.size() * 2;
  size_t ka = 0, kb = 0;
  bool inside = false;
  int32_t start = 0;
  auto endpoint = [](std::span<const TRegionSpan> s, size_t k) {
    return (k & 1) ? s[k / 2].X1 : s[k / 2].X0;
  };
  // An odd number of endpoints passed means inside that list. Equal endpoints are consumed
  // together, so no empty span arises. With A = 0..10, B = 5..15 and Diff, the span opens at 0 and
  // closes at 5, where B begins; 10 and 15 change nothing.
  while (ka < na || kb < nb) {
    const int64_t xa = ka < na ? endpoint(a, ka) : std::numeric_limits<int64_t>::max();
    const int64_t xb = kb < nb ? endpoint(b, kb) : std::numeric_limits<int64_t>::max();
    const int64_t x = std::min(xa, xb);
    if (xa == x) ++ka;
    if (xb == x) ++kb;
    const bool now = Inside(mode, ka & 1, kb & 1);
    if (now == inside) continue;
    if (now) {
      start = int32_t(x);
    } else {
      out.push_back(TRegionSpan{start, int32_t(x)});
    }
    inside = now;
  }
}

// A non-horizontal polygon edge stored top to bottom, covering rows Top to Bottom - 1. Dir keeps
// the drawing direction, +1 down and -1 up, for the winding rule.
struct TEdge {
  int32_t Top;
  int32_t Bottom;
  int64_t XTop;
  int64_t Dx;  // x_bottom - x_top
  int32_t Dir;
};

}  // namespace

// Bands must arrive top to bottom without overlap, spans sorted and not touching. Rows 3..4 and
// 4..5 with equal spans become one band 3..5; empty input leaves a gap.
void TRegionBuilder::AddBand(int32_t top, int32_t bottom, std::span<const TRegionSpan> spans) {
  if (top >= bottom || spans.empty()) return;
  auto& bands = FRegion.FBands;
  auto& all = FRegion.FSpans;
  if (!bands.empty()) {
    TRegionBand& last = bands.back();
    if (last.Bottom == top && last.Count == spans.size() &&
        std::equal(spans.begin(), spans.end(), all.begin() + last.First)) {
      last.Bottom = bottom;
      return;
    }
  }
  bands.push_back(TRegionBand{top, bottom, uint32_t(all.size()), uint32_t(spans.size())});
  all.insert(all.end(), spans.begin(), spans.end());
}

TRegion TRegionBuilder::Finish() {
  TRegion r = std::move(FRegion);
  FRegion = TRegion();
  if (r.FBands.empty()) {
    r.FSpans.clear();
    r.FBox = TRect{};
    return r;
  }
  int32_t left = std::numeric_limits<int32_t>::max();
  int32_t right = std::numeric_limits<int32_t>::min();
  for (const TRegionBand& band : r.FBands) {
    left = std::min(left, r.FSpans[band.First].X0);
    right = std::max(right, r.FSpans[band.First + band.Count - 1].X1);
  }
  r.FBox = TRect{left, r.FBands.front().Top, right, r.FBands.back().Bottom};
  return r;
}

// Corners may come in either order: top 10 and bottom 9 give row 9, which the mirrored gradient
// relies on for its far edge. Equal sides give an empty region.
TRegion TRegion::Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  TRegionBuilder builder;
  const TRegionSpan span{left, right};
  if (left < right) builder.AddBand(top, bottom, std::span<const TRegionSpan>(&span, 1));
  return builder.Finish();
}

TRegion TRegion::RoundRect(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t w,
                           int32_t h) {
  int64_t l = left, t = top, r = right, b = bottom;
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  // The shape leaves out one more column and row than a rectangle of the same bounds: with right =
  // 5 the last column is 3.
  r -= 1;
  b -= 1;
  const int64_t cw = std::min(r - l, w < 0 ? -int64_t(w) : int64_t(w));
  const int64_t ch = std::min(b - t, h < 0 ? -int64_t(h) : int64_t(h));
  if (cw < 2 || ch < 2) return Rectangle(Clamp32(l), Clamp32(t), Clamp32(r), Clamp32(b));

  // Corner insets of the lower half (rows ch div 2 .. ch - 1) by the error stepping of a cw x ch
  // box. Rows the stepping never reaches (very thin ellipses) keep the centre inset.
  const int64_t half = ch / 2;
  std::vector<int64_t> inset(size_t(ch), (cw - 1) / 2);
  {
    // Walks the curve from the middle row down, j being the row and k its inset; the sign and size
    // of the error e decide whether to step sideways, down or both. For cw = ch = 4 it starts with
    // gx = -72, gy = 72, e = 9 and reaches j = 3 with k = 1, so the insets after mirroring are 1,
    // 0, 0, 1.
    const int64_t a = cw - 1, bb = ch - 1, p = bb % 2;
    int64_t gx = 4 * bb * bb * (1 - a);
    int64_t gy = 4 * a * a * (1 + p);
    int64_t e = gx + gy + p * a * a;
    int64_t k = 0, j = half;
    inset[size_t(j)] = 0;
    while (k <= cw / 2) {
      const int64_t d = 2 * e;
      bool stepped = false;
      if (d >= gx) {
        ++k;
        gx += 8 * bb * bb;
        e += gx;
        stepped = true;
      }
      if (d <= gy) {
        ++j;
        gy += 8 * a * a;
        e += gy;
        // The stepping can run past the last row, hence the bound.
        if (j < ch) inset[size_t(j)] = k;
        stepped = true;
      }
      if (!stepped) break;  // cannot happen with these start values; guards against a hang
    }
  }
  for (int64_t i = 0; i < half; ++i) inset[size_t(i)] = inset[size_t(ch - 1 - i)];

  TRegionBuilder builder;
  for (int64_t i = 0; i < half; ++i)
    builder.AddRow(Clamp32(t + i), Clamp32(l + inset[size_t(i)]), Clamp32(r - inset[size_t(i)]));
  // The middle row of the corner box has inset 0, so it and the straight sides form one full-width
  // band. With b - t = 20 and ch = 8 that is rows 4 to 16 from the top, between 4 curved rows
  // above and 3 below.
  const TRegionSpan middle{Clamp32(l), Clamp32(r)};
  builder.AddBand(Clamp32(t + half), Clamp32(b - ch + half + 1),
                  std::span<const TRegionSpan>(&middle, 1));
  for (int64_t i = half + 1; i < ch; ++i)
    builder.AddRow(Clamp32(b - ch + i), Clamp32(l + inset[size_t(i)]),
                   Clamp32(r - inset[size_t(i)]));
  return builder.Finish();
}

TRegion TRegion::Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  // The corners are as large as the whole box, and RoundRect caps them to its reduced one. The
  // differences need 64 bits.
  const int64_t w = int64_t(right) - left, h = int64_t(bottom) - top;
  return RoundRect(left, top, right, bottom, Clamp32(w < 0 ? -w : w), Clamp32(h < 0 ? -h : h));
}

TRegion TRegion::Polygon(std::span<const TPoint> points, TPolyFillMode mode) {
  if (points.size() < 3 || (mode != TPolyFillMode::Alternate && mode != TPolyFillMode::Winding))
    return TRegion();
  std::vector<TEdge> edges;
  edges.reserve(points.size());
  for (size_t i = 0; i < points.size(); ++i) {
    const TPoint& p = points[i];
    const TPoint& q = points[(i + 1) % points.size()];
    if (p.Y == q.Y) continue;  // horizontal edges never cross a row
    if (p.Y < q.Y)
      edges.push_back(TEdge{p.Y, q.Y, p.X, int64_t(q.X) - p.X, +1});
    else
      edges.push_back(TEdge{q.Y, p.Y, q.X, int64_t(p.X) - q.X, -1});
  }
  if (edges.empty()) return TRegion();
  std::sort(edges.begin(), edges.end(),
            [](const TEdge& a, const TEdge& b) { return a.Top < b.Top; });
  int32_t bottom = edges.front().Bottom;
  for (const TEdge& e : edges) bottom = std::max(bottom, e.Bottom);

  struct TCrossing {
    int64_t X;
    int32_t Dir;
  };
  std::vector<const TEdge*> active;
  std::vector<TCrossing> crossings;
  std::vector<TRegionSpan> spans;
  TRegionBuilder builder;
  size_t next = 0;
  for (int32_t y = edges.front().Top; y < bottom;) {
    while (next < edges.size() && edges[next].Top <= y) active.push_back(&edges[next++]);
    // An edge no longer counts on its Bottom row, so a vertex joining two descending edges is
    // crossed once, not twice.
    std::erase_if(active, [y](const TEdge* e) { return e->Bottom <= y; });
    if (active.empty()) {
      if (next >= edges.size()) break;
      y = edges[next].Top;
      continue;
    }
    crossings.clear();
    for (const TEdge* e : active) {
      const int64_t dy = int64_t(e->Bottom) - e->Top;
      // The first column at or right of the edge: from (0, 0) to (3, 2), row 1 gives ceil(3 / 2) =
      // 2. Using it for both sides makes adjoining polygons share no pixel along a common edge.
      crossings.push_back(TCrossing{e->XTop + CeilDiv((int64_t(y) - e->Top) * e->Dx, dy), e->Dir});
    }
    std::sort(crossings.begin(), crossings.end(),
              [](const TCrossing& a, const TCrossing& b) { return a.X < b.X; });
    spans.clear();
    int32_t winding = 0, count = 0;
    bool inside = false;
    int64_t start = 0;
    for (size_t c = 0; c < crossings.size();) {
      const int64_t x = crossings[c].X;
      // Crossings in one column are taken together, so spans that would touch there merge, as
      // CombineSpans requires.
      for (; c < crossings.size() && crossings[c].X == x; ++c) {
        winding += crossings[c].Dir;
        ++count;
      }
      const bool now = mode == TPolyFillMode::Winding ? winding != 0 : (count & 1) != 0;
      if (now == inside) continue;
      if (now)
        start = x;
      else if (x > start)
        spans.push_back(TRegionSpan{int32_t(start), int32_t(x)});
      inside = now;
    }
    builder.AddBand(y, y + 1, spans);
    ++y;
  }
  return builder.Finish();
}

TRegion TRegion::Combine(const TRegion& a, const TRegion& b, TCombineMode mode) {
  TRegionBuilder builder;
  std::vector<TRegionSpan> spans;
  const std::span<const TRegionSpan> none;
  size_t ia = 0, ib = 0;
  const size_t na = a.FBands.size(), nb = b.FBands.size();
  int64_t y = std::numeric_limits<int64_t>::min();
  constexpr int64_t kEnd = std::numeric_limits<int64_t>::max();
  while (ia < na || ib < nb) {
    if ((mode == TCombineMode::And && (ia >= na || ib >= nb)) ||
        (mode == TCombineMode::Diff && ia >= na))
      break;
    // y is the row up to which both inputs are used up, so a partly consumed band resumes there.
    // Bands 0..10 and 5..15 are cut into 0..5, 5..10 and 10..15, within which neither span list
    // changes.
    const int64_t aTop = ia < na ? std::max<int64_t>(a.FBands[ia].Top, y) : kEnd;
    const int64_t bTop = ib < nb ? std::max<int64_t>(b.FBands[ib].Top, y) : kEnd;
    const int64_t start = std::min(aTop, bTop);
    const bool inA = aTop == start;
    const bool inB = bTop == start;
    int64_t end = kEnd;
    end = std::min<int64_t>(end, inA ? a.FBands[ia].Bottom : aTop);
    end = std::min<int64_t>(end, inB ? b.FBands[ib].Bottom : bTop);
    CombineSpans(inA ? a.Spans(a.FBands[ia]) : none, inB ? b.Spans(b.FBands[ib]) : none, mode,
                 spans);
    builder.AddBand(int32_t(start), int32_t(end), spans);
    y = end;
    if (inA && a.FBands[ia].Bottom == end) ++ia;
    if (inB && b.FBands[ib].Bottom == end) ++ib;
  }
  return builder.Finish();
}

TRect TRegion::ClipBox(const TRect& bounds) const {
  // Intersecting first gives the box of the pixels left inside bounds, which can be smaller than
  // the overlap of the two boxes.
  return Combine(*this, Rectangle(bounds), TCombineMode::And).BoundingBox();
}

bool TRegion::Contains(int32_t x, int32_t y) const {
  // Both binary searches depend on the sorted order and skip pieces ending at or before the
  // coordinate, as ends are exclusive.
  const auto band = std::partition_point(FBands.begin(), FBands.end(),
                                         [y](const TRegionBand& b) { return b.Bottom <= y; });
  if (band == FBands.end() || band->Top > y) return false;
  const auto spans = Spans(*band);
  const auto span = std::partition_point(spans.begin(), spans.end(),
                                         [x](const TRegionSpan& s) { return s.X1 <= x; });
  return span != spans.end() && span->X0 <= x;
}

int64_t TRegion::PixelCount() const {
  int64_t n = 0;
  for (const TRegionBand& band : FBands) {
    int64_t width = 0;
    for (const TRegionSpan& s : Spans(band)) width += int64_t(s.X1) - s.X0;
    n += width * (int64_t(band.Bottom) - band.Top);
  }
  return n;
}

void CopyThroughRegion(TBitmap32& dst, int32_t dstX, int32_t dstY, const TBitmap32& src,
                       const TRect& srcRect, const TRegion& clip) {
  // Destination pixels whose source lies inside both srcRect and src.
  const TRect s = IntersectRect(srcRect, src.BoundsRect());
  if (s.IsEmpty()) return;
  // Measured from the unclipped srcRect, so cutting the source moves the destination too: dstX 100
  // with Left -10 gives ox 110, and source column 0 lands at 110.
  const int64_t ox = int64_t(dstX) - srcRect.Left, oy = int64_t(dstY) - srcRect.Top;
  const TRect d = IntersectRect(
      TRect{Clamp32(s.Left + ox), Clamp32(s.Top + oy), Clamp32(s.Right + ox), Clamp32(s.Bottom + oy)},
      dst.BoundsRect());
  if (d.IsEmpty()) return;
  // Copying a bitmap onto itself could read rows already overwritten, and memcpy forbids overlap,
  // so the source is duplicated first.
  const TBitmap32 copy = (&src == &dst) ? src : TBitmap32();
  const TBitmap32& from = (&src == &dst) ? copy : src;
  clip.VisitSpans(d, [&](int32_t y, int32_t x0, int32_t x1) {
    std::memcpy(dst.ScanLine(y) + x0, from.ScanLine(int32_t(y - oy)) + (x0 - ox),
                size_t(x1 - x0) * sizeof(TColor32));
  });
}

void CopyThroughRegion(TBitmap32& dst, const TBitmap32& src, const TRegion& clip) {
  CopyThroughRegion(dst, 0, 0, src, src.BoundsRect(), clip);
}

}  // namespace saver
