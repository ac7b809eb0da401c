#pragma once
// The media seam: players of sound and video files, each the system's media device for one file
// at a time. Main thread only. A play's completion comes back later through the message loop,
// never from inside a call of the player.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "draw/types.h"

namespace saver {

// How a play ended, as the completion notification reports it.
enum class TMediaStatus { Successful, Superseded, Aborted, Failure };

// A file the device cannot open; the message is the device's own text.
class EMediaError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class IMediaPlayer {
 public:
  virtual ~IMediaPlayer() = default;
  // Opens the file (the device is chosen by the file); throws EMediaError.
  virtual void Open(const std::string& path) = 0;
  // Plays from the current position; the end of the play arrives through OnNotify.
  virtual void Play() = 0;
  // Closes the device; nothing when none is open. Never notifies.
  virtual void Close() = 0;
  // Back to the start, without playing.
  virtual void Rewind() = 0;
  virtual void SetVolume(int32_t value) = 0;
  // The natural rectangle of an open video (empty for sound).
  virtual TRect DisplayRect() = 0;
  // Where an open video is shown: a rectangle of the main window's client area (the display
  // panel), the video stretched to it. The player draws there from then on, over the window's
  // picture, until it is closed; the close takes the video away and the window's retained
  // picture shows again in that rectangle.
  virtual void SetDisplayRect(const TRect& rect) = 0;
  // The completion notification of a play.
  std::function<void(TMediaStatus)> OnNotify;
};

class IMediaServices {
 public:
  virtual ~IMediaServices() = default;
  // A player for the given role ("SndPlay", "EnterSndPlay", "MPlay"), used in logs and messages.
  virtual std::unique_ptr<IMediaPlayer> CreatePlayer(const std::string& name) = 0;
};

}  // namespace saver
