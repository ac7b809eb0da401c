/*
 * Plays one transition to its end on a prepared canvas and collects its statistics; the default
 * pictures and the text form of a copy are made here too. RunTransitionTrace checks the sizes,
 * shows the old picture, swaps its own observers into the engine, starts the effect and pumps the
 * engine's message loop until the completion callback sets a flag. Those observers refer to a
 * local and to the caller's surface, so they must leave the engine before the function returns.
 */
#include "transitions/trans_trace.h"

#include <stdexcept>
#include <utility>

#include "platform/window.h"
#include "runtime/message_loop.h"

namespace saver {

TTransStats RunTransitionTrace(TTransEngine& engine, ISurface& surface,
                               const TTransTraceRequest& request,
                               const TTransTraceObserver& observer) {
  if (request.Width < 1 || request.Height < 1)
    throw std::invalid_argument("the size must be at least 1 x 1");
  auto sizeMatches = [&](const TBitmap32* picture) {
    return !picture || (picture->Width() == request.Width && picture->Height() == request.Height);
  };
  if (!sizeMatches(request.From) || !sizeMatches(request.To))
    throw std::invalid_argument("the pictures must be " + std::to_string(request.Width) + " x " +
                                std::to_string(request.Height) + " pixels");
  // Keeps the built-in pictures alive for the whole run. Assigning into an element yields an
  // lvalue, so both branches below bind a reference and no picture is copied.
  TBitmap32 builtIn[2];
  const TBitmap32& from = request.From ? *request.From : (builtIn[0] = TestPicture(request.Width, request.Height, 0));
  const TBitmap32& to = request.To ? *request.To : (builtIn[1] = TestPicture(request.Width, request.Height, 1));

  surface.SetSize(request.Width, request.Height);
  surface.Canvas().CopyRect(surface.Canvas().BoundsRect(), from, from.BoundsRect());

  TTransStats stats;
  TTransObservers observers = engine.Observers;
  observers.Stats = &stats;
  observers.OnCopy = observer.OnCopy;
  if (observer.OnFrame)
    observers.OnStepDone = [&surface, onFrame = observer.OnFrame](int32_t step) {
      onFrame(step, surface.Canvas());
    };
  // The run's observers only for this run; the engine's own come back however it ends.
  struct TRestore {
    TTransEngine& Engine;
    TTransObservers Saved;
    ~TRestore() { Engine.Observers = std::move(Saved); }
  } restore{engine, std::exchange(engine.Observers, std::move(observers))};

  bool done = false;
  engine.Start(surface, to, request.Effect, request.FrameDelay, request.Steps,
               [&done] { done = true; });
  // `done` is tested as well because a null thread after the callback has run means a transition
  // that already ended.
  if (engine.TransThread.load() == nullptr && !done) {
    // A plain copy: no thread ran.
    stats.Effect = request.Effect;
    stats.FinalCopy = true;
    return stats;
  }
  // The callback runs on this thread, from within the pump, so a plain bool is enough.
  engine.Loop().PumpUntil([&done] { return done; });
  return stats;
}

TBitmap32 TestPicture(int32_t width, int32_t height, int variant) {
  TBitmap32 picture(width, height);
  for (int32_t y = 0; y < height; ++y) {
    TColor32* row = picture.ScanLine(y);
    for (int32_t x = 0; x < width; ++x) {
      // The coordinates wrap at 256. The pixel at (3, 5) is (3, 5, 0x30) in variant 0 and (5, 3,
      // 0xD0) in variant 1; the third component alone keeps the variants apart.
      const uint8_t u = uint8_t(x), v = uint8_t(y);
      row[x] = variant == 0 ? Color32(u, v, 0x30) : Color32(v, u, 0xD0);
    }
  }
  return picture;
}

std::string TraceJson(const TTransCopy& copy) {
  auto rect = [](const TRect& r) {
    return "[" + std::to_string(r.Left) + ", " + std::to_string(r.Top) + ", " +
           std::to_string(r.Right) + ", " + std::to_string(r.Bottom) + "]";
  };
  const char* op = copy.Op == TTransCopyOp::New ? "new" : copy.Op == TTransCopyOp::Old ? "old" : "work";
  const std::string step = copy.Final ? "\"final\"" : std::to_string(copy.Step);
  return "{\"step\": " + step + ", \"op\": \"" + op + "\", \"src\": " + rect(copy.Src) +
         ", \"dst\": " + rect(copy.Dst) + "}";
}

}  // namespace saver
