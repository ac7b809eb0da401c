#pragma once
// Media players of the Windows back end: one device of the system's media control interface
// (MCI, wide-character commands) per open file.
//
// Implements:
//  [x] open: the file as the element, the device type chosen by the system from the file (MP4,
//      M4V, MOV, MKV and WebM, which the system's table leaves out, on "mpegvideo"), waiting; a
//      failure throws EMediaError with the device's own error text
//  [x] play from the current position with a completion notification (MM_MCINOTIFY) to the
//      player's own message-only window; successful, superseded, aborted and failure mapped to
//      TMediaStatus. The window only queues the notification on the message loop, so OnNotify
//      never runs inside a call of a player (a device may pump messages while it works). A play
//      the device refuses outright throws EMediaError with its text
//  [x] notifications of a device that is no longer the open one are dropped; close drops those
//      still queued, and never notifies
//  [x] close, rewind (seek to the start), volume (MCI_SETAUDIO; its result is ignored)
//  [x] the natural rectangle of a video (the source rectangle; empty for sound)
//  [x] video shown in a borderless, disabled child window of the main window at the given
//      rectangle (the display panel), the picture stretched to it; the panel counts as one of the
//      saver's own windows, so input over it reaches the hook as over the main window. A repaint
//      of the panel asks the device for its frame (MCI_UPDATE). Close takes the panel away and the
//      main window repaints that rectangle from its picture
//  [x] a failed play reports Failure once and nothing here plays again (without an audio device
//      every play fails at once; what comes next is the caller's decision)
#include <memory>
#include <string>

#include "backends/win32/win32_windows.h"
#include "platform/media.h"
#include "runtime/message_loop.h"

namespace saver {

class TMciMedia : public IMediaServices {
 public:
  // Main thread. The players' windows and panels are made on this thread, and their
  // notifications run from `loop`.
  TMciMedia(TWin32WindowServices& windows, TMessageLoop& loop) : FWindows(windows), FLoop(loop) {}
  std::unique_ptr<IMediaPlayer> CreatePlayer(const std::string& name) override;

  TWin32WindowServices& Windows() { return FWindows; }
  TMessageLoop& Loop() { return FLoop; }

 private:
  TWin32WindowServices& FWindows;
  TMessageLoop& FLoop;
};

}  // namespace saver
