// Effects 103-114: the new picture, its halves or its quarters grow out of a point, a corner or
// an edge until they cover the screen.
#include "transitions/families.h"
#include "transitions/zoom.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "draw/column_gather.h"
#include "transitions/region_reveal.h"
#include "transitions/trans_math.h"
#include "transitions/trans_thread.h"

namespace saver {

void TZoom::Init(int32_t x0, int32_t y0, int32_t w0, int32_t h0, int32_t steps, double dx,
                 double dy, double dw, double dh, int32_t srcLeft, int32_t srcTop,
                 int32_t srcRight, int32_t srcBottom, const TBitmap32& picture) {
  FX = x0;
  FY = y0;
  FW = w0;
  FH = h0;
  FStepsLeft = steps;
  FDX = dx;
  FDY = dy;
  FDW = dw;
  FDH = dh;
  FSource = TRect{srcLeft, srcTop, srcRight, srcBottom};
  FPicture = &picture;
  FWidth = picture.Width();
  FHeight = picture.Height();
}

bool TZoom::Step() {
  if (FStepsLeft <= 0) return false;
  --FStepsLeft;
  FX += FDX;
  FY += FDY;
  FW = FW + FDW - FDX;
  FH = FH + FDH - FDY;
  // The far edges are rounded from the unstored sums, in extended precision.
  using TLong = long double;
  FDstRect = TRect{Round(FX), Round(FY), Round(TLong(FX) + FW), Round(TLong(FY) + FH)};
  FSrcRect = FSource;
  return FStepsLeft > 0;
}

namespace {

// Nearest-neighbour scaling with the sampling rule of the drawing library (destination pixel x
// takes source pixel floor(srcLeft + (x - dstLeft + 0.5) * srcWidth / dstWidth)), for source
// rectangles inside the source.
//
// Consecutive destination pixels that take consecutive source pixels form runs, copied as
// blocks: close to full size, where a zoom spends its largest frames, a row is a few long runs
// rather than a gather of every pixel; where the runs are short (strong reductions) every row is
// gathered through the column map.
class TNearestScaler {
 public:
  // Plans srcRect drawn into dstRect, only where it meets `clip`.
  TNearestScaler(const TRect& clip, const TRect& dstRect, const TRect& srcRect)
      : FVisible(IntersectRect(dstRect, clip)), FDst(dstRect), FSrc(srcRect) {
    if (FVisible.IsEmpty() || srcRect.IsEmpty()) {
      FVisible = TRect{};
      return;
    }
    const int64_t dw = dstRect.Width(), sw = srcRect.Width();
    const int32_t count = FVisible.Width();
    std::vector<int32_t> columns(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
      const int64_t x = int64_t(FVisible.Left) + i - dstRect.Left;
      const int32_t u = srcRect.Left + int32_t((2 * x + 1) * sw / (2 * dw));
      columns[size_t(i)] = u;
      if (!FRuns.empty() && FRuns.back().Src + FRuns.back().Count == u)
        ++FRuns.back().Count;
      else
        FRuns.push_back(TRun{FVisible.Left + i, u, 1});
    }
    // A block copy costs about as much as gathering half a dozen pixels one by one.
    FGather = FRuns.size() * 6 > size_t(count);
    if (FGather) {
      // The map reads each row from the first source column on.
      FFirstColumn = columns.front();
      for (int32_t& u : columns) u -= FFirstColumn;
      FMap.Plan(columns.data(), count, srcRect.Right - FFirstColumn);
    }
  }

  void Draw(TBitmap32& dst, const TBitmap32& src) const {
    for (int32_t y = FVisible.Top; y < FVisible.Bottom; ++y) {
      TColor32* to = dst.ScanLine(y);
      const int64_t row = (2 * (int64_t(y) - FDst.Top) + 1) * FSrc.Height();
      const TColor32* from = src.ScanLine(FSrc.Top + int32_t(row / (2 * int64_t(FDst.Height()))));
      if (FGather) {
        FMap.Row(to + FVisible.Left, from + FFirstColumn);
      } else {
        for (const TRun& run : FRuns)
          std::memcpy(to + run.Dst, from + run.Src, size_t(run.Count) * sizeof(TColor32));
      }
    }
  }

 private:
  struct TRun {
    int32_t Dst;
    int32_t Src;
    int32_t Count;
  };
  TRect FVisible;
  TRect FDst;
  TRect FSrc;
  std::vector<TRun> FRuns;
  bool FGather = false;
  TColumnGather FMap;
  int32_t FFirstColumn = 0;
};

enum : int32_t {
  kZoomIn = 1,
  kZoomFromUpLeft,
  kZoomFromUpRight,
  kZoomFromBottomLeft,
  kZoomFromBottomRight,
  kZoomFromLeft,
  kZoomFromUp,
  kZoomFromRight,
  kZoomFromBottom,
  kZoomDoorCloseHorizontal,
  kZoomDoorCloseVertical,
  kQuattroZoomIn
};

// The areas of one kind, in the order they are stepped and copied.
std::vector<TZoom> MakeAreas(int32_t kind, int32_t w, int32_t h, int32_t n,
                             const TBitmap32& picture) {
  const double fw = w, fh = h;
  const double sw = Quot(fw, n), sh = Quot(fh, n);  // W/N, H/N
  std::vector<TZoom> areas;
  auto add = [&](int32_t x0, int32_t y0, int32_t w0, int32_t h0, double dx, double dy, double dw,
                 double dh, TRect src) {
    areas.emplace_back().Init(x0, y0, w0, h0, n, dx, dy, dw, dh, src.Left, src.Top, src.Right,
                              src.Bottom, picture);
  };
  const TRect all{0, 0, w, h};
  const int32_t w2 = w / 2, h2 = h / 2, w4 = w / 4, h4 = h / 4;
  switch (kind) {
    case kZoomIn:
      add(w2, h2, 0, 0, -fw / 2 / n, -fh / 2 / n, fw / 2 / n, fh / 2 / n, all);
      break;
    case kZoomFromUpLeft: add(0, 0, 0, 0, 0, 0, sw, sh, all); break;
    case kZoomFromUpRight: add(w, 0, 0, 0, -sw, 0, 0, sh, all); break;
    case kZoomFromBottomLeft: add(0, h, 0, 0, 0, -sh, sw, 0, all); break;
    case kZoomFromBottomRight: add(w, h, 0, 0, -sw, -sh, 0, 0, all); break;
    case kZoomFromLeft: add(0, 0, 0, h, 0, 0, sw, 0, all); break;
    case kZoomFromUp: add(0, 0, w, 0, 0, 0, 0, sh, all); break;
    case kZoomFromRight: add(w, 0, 0, h, -sw, 0, 0, 0, all); break;
    case kZoomFromBottom: add(0, h, w, 0, 0, -sh, 0, 0, all); break;
    case kZoomDoorCloseHorizontal:
      add(0, 0, 0, h, 0, 0, fw / n / 2, 0, TRect{0, 0, w2, h});
      add(w, 0, 0, h, -fw / n / 2, 0, 0, 0, TRect{w2, 0, w, h});
      break;
    case kZoomDoorCloseVertical:
      add(0, 0, w, 0, 0, 0, 0, fh / n / 2, TRect{0, 0, w, h2});
      add(0, h, w, 0, 0, -fh / n / 2, 0, 0, TRect{0, h2, w, h});
      break;
    case kQuattroZoomIn: {
      const double dx = -fw / 4 / n, dy = -fh / 4 / n, dw = fw / 4 / n, dh = fh / 4 / n;
      add(w4, h4, 0, 0, dx, dy, dw, dh, TRect{0, 0, w2, h2});
      add(w2 + w4, h4, 0, 0, dx, dy, dw, dh, TRect{w2, 0, w, h2});
      add(w4, h2 + h4, 0, 0, dx, dy, dw, dh, TRect{0, h2, w2, h});
      add(w2 + w4, h2 + h4, 0, 0, dx, dy, dw, dh, TRect{w2, h2, w, h});
      break;
    }
  }
  return areas;
}

}  // namespace

void PlayZoom(TTransThread& t, int32_t kind) {
  if (kind < kZoomIn || kind > kQuattroZoomIn) throw std::invalid_argument("PlayZoom: unknown kind");
  const int32_t n = t.FStepCount;
  if (n < 1) return;
  std::vector<TZoom> areas = MakeAreas(kind, t.FWidth, t.FHeight, n, t.FNewPicture);
  const TRect bounds = t.FNewPicture.BoundsRect();
  for (const TZoom& area : areas)
    if (IntersectRect(area.FSource, bounds) != area.FSource && !area.FSource.IsEmpty())
      throw std::logic_error("zoom source outside the picture");
  for (;;) {
    t.BeginStep();
    bool more = false;
    for (TZoom& area : areas) more = area.Step() || more;
    // Each area is scaled straight onto the canvas, the areas of a step handed over together:
    // no picture in between to copy from, so a step costs the scaling alone. The areas of an
    // effect never overlap, so drawing them in turn gives the frame drawing them all first would.
    for (const TZoom& area : areas) {
      t.FSrcRect = area.FDstRect;
      t.FDstRect = area.FDstRect;
      t.ComposeOnCanvas([dst = area.FDstRect, src = area.FSrcRect, &picture = t.FNewPicture](TBitmap32& canvas,
                                                                                           const TRect& rect) {
        // Nearest-neighbour sampling: the frame changes every step, and a full-screen bilinear
        // scale would cost several frame copies per step.
        TNearestScaler(rect, dst, src).Draw(canvas, picture);
      });
    }
    if (!more || t.ShouldStop()) return;
    t.WaitNextStep();
  }
}

}  // namespace saver
