#pragma once
// The music behind the show and the enter sounds of pictures: the built-in playlist (melodies
// stored in the package) or the user's own one, in order or shuffled, repeated or not, or one
// random item alone. The end of one item, reported by its player, starts the next. Work files:
// "SSSND" + ext for the built-in melody playing, "SSESND" + ext for the enter sound. Main thread.
#include <cstdint>
#include <string>
#include <vector>

#include "package/package_reader.h"
#include "platform/platform.h"
#include "runtime/random.h"
#include "settings/settings.h"
#include "sound/media_player.h"

namespace saver {

class TMusic {
 public:
  // The package, settings and random source are the run's and outlive the music.
  TMusic(TPlatform& platform, TPackage& package, const TSettings& settings, TRandom& random);
  TMusic(const TMusic&) = delete;
  TMusic& operator=(const TMusic&) = delete;

  // At package load: the own playlist when chosen, "PlayOneRandom", and the first item.
  void PreparePlaylist();
  // The start of the music in the full-screen saver and the presentation ("Mute" is the caller's).
  void Start();
  void LoadMelody(int32_t index);
  // The completion handler of SndPlay (also run once at the start of a shuffled playlist).
  void SndPlayNotify();
  void LoadEnterSound(int32_t index);
  // The finish of the saver: both players closed and their work files deleted (the user's own
  // files never).
  void Stop();
  // The close of the window: the current built-in melody's work file, once more.
  void DeleteMelodyFile();

  bool OwnPlaylist() const { return FSettings.UseCustomPlaylist; }
  int32_t MelodyCount = 0;
  int32_t CurrentMelody = -1;
  std::vector<int32_t> ShuffleQueue;
  bool ShuffleDone = false;
  std::vector<std::string> CustomPlayList;
  TMediaPlayer SndPlay;
  TMediaPlayer EnterSndPlay;

 private:
  std::string WorkFile(const std::string& name);
  void DeleteFile(const std::string& path);

  TPlatform& FPlatform;
  TPackage& FPackage;
  const TSettings& FSettings;
  TRandom& FRandom;
};

}  // namespace saver
