#pragma once
// A media player component of the slideshow window: one device of the platform's media seam, the
// file it plays, and the status of the last completion notification it received, which its
// handler reads. Without media services every open fails, as a missing device would.
#include <functional>
#include <memory>
#include <string>

#include "platform/media.h"

namespace saver {

class TMediaPlayer {
 public:
  // `media` may be null. `name` names the player in the platform's logs.
  TMediaPlayer(IMediaServices* media, std::string name);
  TMediaPlayer(const TMediaPlayer&) = delete;
  TMediaPlayer& operator=(const TMediaPlayer&) = delete;

  std::string FileName;
  // The last notification's status; successful before any has arrived.
  TMediaStatus LastStatus = TMediaStatus::Successful;
  // Runs after each notification, once LastStatus holds it.
  std::function<void()> OnNotify;

  // Opens FileName; throws EMediaError.
  void Open();
  void Play();
  void Close();
  void Rewind();
  void SetVolume(int32_t value);
  bool IsOpen() const { return FOpen; }
  IMediaPlayer* Device() { return FDevice.get(); }

 private:
  std::unique_ptr<IMediaPlayer> FDevice;
  bool FOpen = false;
};

}  // namespace saver
