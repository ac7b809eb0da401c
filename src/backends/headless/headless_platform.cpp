/*
 * Wires the in-memory services into one table of pointers and turns mouse, key and click requests
 * into timed events. The table points at members of the platform object, so it is good only while
 * that object lives. A hook on event delivery keeps the recorded cursor in step.
 */
#include "backends/headless/headless_platform.h"

#include "backends/freetype/freetype_font_engine.h"
#include "platform/input.h"

namespace saver {

THeadlessPlatform::THeadlessPlatform(const THeadlessOptions& options)
    : THeadlessRuntime(options.StartTime),
      Desktop(options.Monitors),
      Windows(Desktop.ScreenRect()),
      WorkFolder(options.WorkFolder.empty()
                     ? CreatePrivateWorkFolder()
                     : std::unique_ptr<IWorkFolder>(new TFixedWorkFolder(options.WorkFolder))) {
  Events.OnDeliver = [this](const TInputMessage& msg) {
    if (msg.Msg == WM_MOUSEMOVE) Windows.Cursor = msg.Pos;
  };
  FServices.Clock = &Clock;
  FServices.Loop = &Loop;
  FServices.Windows = &Windows;
  FServices.Desktop = &Desktop;
  FServices.Dialogs = &Dialogs;
  FServices.Shell = &Shell;
  FServices.Password = &Password;
  FServices.Settings = &Settings;
  FServices.WorkFolder = WorkFolder.get();
  FServices.Media = &Media;
  if (options.Fonts) {
    FontEngine = CreateFreeTypeFontEngine();
    FServices.Fonts = FontEngine.get();
  }
}

THeadlessPlatform::~THeadlessPlatform() {
  // Workers hand their last copies to surfaces owned here: end them while everything lives.
  Loop.EndWorkers();
  // The hook writes to Windows, which is destroyed before Events in the base class, so it must go
  // first.
  Events.OnDeliver = nullptr;
}

void THeadlessPlatform::MoveMouse(uint64_t at, TPoint to) {
  Events.Script(at, TInputMessage{WM_MOUSEMOVE, 0, to});
}

// Both messages carry the cursor position at the time of this call, not at delivery.
void THeadlessPlatform::PressKey(uint64_t at, uint32_t key) {
  Events.Script(at, TInputMessage{WM_KEYDOWN, key, Windows.Cursor});
  Events.Script(at + 10, TInputMessage{WM_KEYUP, key, Windows.Cursor});
}

void THeadlessPlatform::Click(uint64_t at, uint32_t downMsg) {
  Events.Script(at, TInputMessage{downMsg, 0, Windows.Cursor});
  // The release is the next message number: 0x0201 gives 0x0202.
  Events.Script(at + 10, TInputMessage{downMsg + 1, 0, Windows.Cursor});
}

}  // namespace saver
