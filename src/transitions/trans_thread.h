#pragma once
// The worker thread of one transition: it owns the new picture, a snapshot of the old one and a
// work bitmap, plays the effect's family routine and hands every canvas copy to the main thread.
#include <cstdint>
#include <functional>
#include <vector>

#include "draw/bitmap32.h"
#include "runtime/random.h"
#include "runtime/thread.h"
#include "transitions/trans_engine.h"

namespace saver {

class IClock;
class ISurface;

class TTransThread : public TThread {
 public:
  TTransThread(TTransEngine& engine, int32_t effect, ISurface& canvas, TBitmap32 picture,
               int32_t frameDelay, int32_t stepCount, uint32_t seed);
  ~TTransThread() override;

  // For the family routines (worker thread).
  int32_t FEffect;
  TBitmap32 FNewPicture;
  TBitmap32 FOldPicture;
  // Empty until a family that composes frames in it asks for it (MakeWorkPicture,
  // TakeOldAsWorkPicture): the families that draw straight from the pictures never pay for it.
  TBitmap32 FWorkPicture;
  int32_t FFrameDelay;  // the least time per step, in ms (0 or less: no waiting)
  int32_t FStepCount;   // the number of steps the family plays
  int32_t FWidth;
  int32_t FHeight;
  TRect FSrcRect;
  TRect FDstRect;
  TRandom FRandom;  // the worker's own generator

  // Copies onto the canvas, run on the main thread:
  // canvas.CopyRect(FDstRect, <picture>, FSrcRect), stretched when the sizes differ.
  // The hand-offs of one step from the new and the old picture, which stay as they are while the
  // transition plays, and the frames composed on the canvas are handed over together: they are
  // drawn and shown, in their order, when the family asks ShouldStop, waits for the next step or
  // begins it, or before a copy from the work picture, so that a step of many strips or areas
  // costs the main thread one wake-up and the display one exchange. A copy from the work
  // picture, which the family changes from step to step, is drawn before the call returns.
  void CopyFromNew();
  void CopyFromOld();
  void CopyFromWork();

  // A CopyFromWork whose frame is composed straight onto the canvas in the hand-off instead of
  // in FWorkPicture first, so that each canvas byte is written once and no frame is copied
  // twice; the main thread still does all the drawing on the canvas. FSrcRect must equal
  // FDstRect. `compose(canvas, rect)` runs on the main thread with `rect` the part of FDstRect
  // that CopyFromWork would have drawn (clipped to the canvas and to the pictures) and must
  // leave it exactly as that copy would have. It runs with the step's other hand-offs (see
  // above), possibly after the family routine has returned: it holds what it reads by value
  // (the thread's pictures aside) and must not rest on anything the family changes before it
  // next asks ShouldStop, waits or begins a step. Observers see a CopyFromWork.
  using TComposeFn = std::function<void(TBitmap32& canvas, const TRect& rect)>;
  void ComposeOnCanvas(TComposeFn compose);

  // FWorkPicture sized like the new picture (transparent black), for families that compose in it.
  void MakeWorkPicture();
  // FWorkPicture takes over the old picture's pixels (FOldPicture is empty afterwards), for
  // families that start their frames from the old picture and never read it again.
  void TakeOldAsWorkPicture();

  // The pacing loop. Every pass of a family's loop that reaches its drawing stage begins with
  // BeginStep (it counts the step for tracers and, on the first pass, starts the step clock).
  // WaitNextStep is the wait between steps: until FFrameDelay ms have passed since the step clock,
  // or the transition is cut short; then it restarts the step clock. A delay of 0 or less never
  // sleeps. ShouldStop: the engine's TransAbort or TransSkip is set; the families ask it when a
  // step is drawn, so it first hands the step's pending copies over (a key pressed while they are
  // shown then ends the transition after this step, not the next).
  void BeginStep();
  void WaitNextStep();
  bool ShouldStop();

  // The engine this transition belongs to (its flags are shared with the main thread).
  TTransEngine& Engine() { return FEngine; }

  // The step in progress (0 before the first BeginStep). Worker thread.
  int32_t StepNumber() const { return FStep; }

  // The completion callback, attached by the engine's Start; may be replaced on the main thread while
  // the thread runs. (The thread's OnTerminate belongs to the engine: it clears the shared state
  // and then calls this.)
  std::function<void()> OnComplete;

  void RequestStop() override;

 protected:
  void Execute() override;

 private:
  void CopyFrom(const TBitmap32& source, TTransCopyOp op, bool final);
  // Records the copy of FSrcRect onto FDstRect and, unless it draws nothing, adds `draw` to the
  // step's pending hand-offs; with `now` they are handed over before the call returns.
  using TDrawFn = std::function<void(TBitmap32& canvas, const TTransCopy& copy)>;
  void HandOver(TTransCopyOp op, bool final, bool now, TDrawFn draw);
  // Hands the pending hand-offs to the main thread: each is drawn on the canvas in its order,
  // then the canvas shows all their rectangles.
  void FlushCopies();
  bool StopRequested() const;  // TransAbort or TransSkip
  void ReportStepDone();
  void Completed();  // main thread
  TTransEngine& FEngine;
  TTransObservers FObservers;
  ISurface& FCanvas;
  IClock& FClock;
  uint32_t FStepClock = 0;
  int32_t FStep = 0;
  int32_t FStepReported = 0;
  int32_t FCopies = 0;
  bool FFailed = false;
  bool FFinalCopy = false;
  bool FTraced = false;
  // A hand-off not yet drawn.
  struct TPendingCopy {
    TTransCopy Copy;
    TDrawFn Draw;
  };
  std::vector<TPendingCopy> FPending;
  std::vector<TRect> FShown;  // the main thread's list of their rectangles
};

}  // namespace saver
