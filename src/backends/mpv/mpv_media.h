#pragma once
// Media players of the Linux back end, on libmpv: sound to the default output (or to nothing,
// in real time, when there is no sound device), video decoded in software and drawn into a
// rectangle of the main window's canvas, Standard MIDI melodies rendered by FluidSynth.
//
// Implements:
//  [x] open waits for the file to load and fails with mpv's own error text
//  [x] the end of a play reported through the message loop, never from inside a call
//  [x] close never notifies and gives the rectangle back to the window's retained picture
//  [x] video frames drawn on the main thread when mpv has a new one, stretched to the rectangle
//  [x] volume 0..1000 as the system's media devices count it
#include <memory>
#include <string>

#include "platform/media.h"
#include "platform/window.h"
#include "runtime/message_loop.h"

namespace saver {

class TMpvMedia : public IMediaServices {
 public:
  // `windows` gives the main window whose canvas shows videos. The General MIDI sound font is
  // looked up once here.
  TMpvMedia(TMessageLoop& loop, IWindowServices& windows);
  std::unique_ptr<IMediaPlayer> CreatePlayer(const std::string& name) override;

 private:
  TMessageLoop& FLoop;
  IWindowServices& FWindows;
  std::string FSoundFont;
};

}  // namespace saver
