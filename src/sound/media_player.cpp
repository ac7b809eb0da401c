/*
 * Forwards each call to one platform media device and guards it with an open flag: Play throws
 * until Open has succeeded, while Close, Rewind and SetVolume then do nothing.
 */
#include "sound/media_player.h"

namespace saver {

TMediaPlayer::TMediaPlayer(IMediaServices* media, std::string name) {
  if (media) FDevice = media->CreatePlayer(name);
  if (FDevice)
    FDevice->OnNotify = [this](TMediaStatus status) {
      LastStatus = status;
      if (OnNotify) OnNotify();
    };
}

void TMediaPlayer::Open() {
  if (!FDevice) throw EMediaError("no media device");
  FDevice->Open(FileName);
  // Reached only when the device's own Open returned without throwing.
  FOpen = true;
}

void TMediaPlayer::Play() {
  if (!FOpen) throw EMediaError("not open");
  FDevice->Play();
}

void TMediaPlayer::Close() {
  if (!FOpen) return;
  FOpen = false;
  FDevice->Close();
}

void TMediaPlayer::Rewind() {
  if (FOpen) FDevice->Rewind();
}

void TMediaPlayer::SetVolume(int32_t value) {
  if (FOpen) FDevice->SetVolume(value);
}

}  // namespace saver
