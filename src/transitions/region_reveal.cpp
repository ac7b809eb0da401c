#include "transitions/region_reveal.h"

#include <algorithm>
#include <array>

#include "transitions/trans_thread.h"

namespace saver {

TRegionReveal::TRegionReveal(TTransThread& thread, TRevealShapes shapes)
    : FThread(thread), FBounds{0, 0, thread.FWidth, thread.FHeight}, FShapes(shapes) {
  // The old picture is not read again, so its pixels become the work picture instead of a copy.
  FThread.TakeOldAsWorkPicture();
}

void TRegionReveal::Changed(const TRect& box) {
  const TRect part = IntersectRect(box, FBounds);
  if (part.IsEmpty()) return;
  FChanged = FChanged.IsEmpty()
                 ? part
                 : TRect{std::min(FChanged.Left, part.Left), std::min(FChanged.Top, part.Top),
                         std::max(FChanged.Right, part.Right), std::max(FChanged.Bottom, part.Bottom)};
}

void TRegionReveal::Reveal(const TRegion& region) {
  if (FShapes == TRevealShapes::Scattered) {
    CopyThroughRegion(FThread.FWorkPicture, FThread.FNewPicture, region);
    Changed(region.BoundingBox());
    return;
  }
  const TRect box = region.BoundingBox();
  const bool within = IntersectRect(box, FBounds) == box;
  const TRegion fresh = TRegion::Combine(
      within ? region : TRegion::Combine(region, TRegion::Rectangle(FBounds), TCombineMode::And),
      FRevealed, TCombineMode::Diff);
  if (fresh.IsEmpty()) return;
  CopyThroughRegion(FThread.FWorkPicture, FThread.FNewPicture, fresh);
  Changed(fresh.BoundingBox());
  FRevealed = TRegion::Combine(FRevealed, fresh, TCombineMode::Or);
}

void TRegionReveal::Show() {
  // The canvas already holds the work picture outside what changed since the last Show.
  FThread.FSrcRect = FChanged;
  FThread.FDstRect = FChanged;
  FThread.CopyFromWork();
  FChanged = TRect{};
}

void TSpanUnion::Reset(const TRect& bounds) {
  FBounds = bounds;
  FItems.clear();
}

void TSpanUnion::Add(const TRegion& region) {
  region.VisitSpans(FBounds, [this](int32_t y, int32_t x0, int32_t x1) {
    FItems.push_back(TItem{y, TRegionSpan{x0, x1}});
  });
}

TRegion TSpanUnion::Finish() {
  if (FBounds.IsEmpty() || FItems.empty()) return TRegion();
  // Counting sort by row, then a merge within each row.
  const size_t rows = size_t(FBounds.Height());
  FStart.assign(rows + 1, 0);
  for (const TItem& item : FItems) ++FStart[size_t(item.Y - FBounds.Top) + 1];
  for (size_t y = 0; y < rows; ++y) FStart[y + 1] += FStart[y];
  FSorted.resize(FItems.size());
  for (const TItem& item : FItems) FSorted[FStart[size_t(item.Y - FBounds.Top)]++] = item.Span;
  // The fill moved every start to the next row's; row y now begins at FStart[y - 1].
  TRegionBuilder builder;
  uint32_t first = 0;
  for (size_t y = 0; y < rows; ++y) {
    const uint32_t last = FStart[y];
    if (first == last) continue;
    const auto begin = FSorted.begin() + first, end = FSorted.begin() + last;
    first = last;
    std::sort(begin, end, [](const TRegionSpan& a, const TRegionSpan& b) { return a.X0 < b.X0; });
    FMerged.clear();
    for (auto s = begin; s != end; ++s) {
      // Touching spans merge too: a region keeps spans that neither overlap nor touch.
      if (!FMerged.empty() && s->X0 <= FMerged.back().X1)
        FMerged.back().X1 = std::max(FMerged.back().X1, s->X1);
      else
        FMerged.push_back(*s);
    }
    const int32_t row = FBounds.Top + int32_t(y);
    builder.AddBand(row, row + 1, FMerged);
  }
  FItems.clear();
  return builder.Finish();
}

TRegion Triangle(TPoint p1, TPoint p2, TPoint p3) {
  const std::array<TPoint, 4> points{p1, p2, p3, p1};
  return TRegion::Polygon(points, TPolyFillMode::Winding);
}

}  // namespace saver
