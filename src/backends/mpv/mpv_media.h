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
//  [x] a file plays alone: nothing it names (playlist entries, edit lists, segments, network
//      addresses) is opened, and no configuration, script or helper of the machine's is loaded
#include <memory>
#include <string>
#include <vector>

#include "platform/media.h"
#include "platform/window.h"
#include "runtime/message_loop.h"

namespace saver {

// The arguments of mpv's "loadfile" for one file with options of its own, for the client API
// version of the libmpv loaded (0x00020003, mpv 0.38, put an index before the options).
std::vector<const char*> LoadfileArguments(const char* url, const char* options, unsigned long apiVersion);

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
