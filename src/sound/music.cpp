// The music and the enter sounds (what they do: music.h).
#include "sound/music.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "package/item_access.h"
#include "platform/work_folder.h"
#include "sound/own_playlist.h"
#include "text/file_names.h"

namespace saver {

namespace {

// The error_code overload makes a failed lookup count as a missing file instead of throwing.
bool FileExists(const std::string& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_regular_file(PathFromUtf8(path), error);
}

}  // namespace

TMusic::TMusic(TPlatform& platform, TPackage& package, const TSettings& settings, TRandom& random)
    : SndPlay(platform.Media, "SndPlay"),
      EnterSndPlay(platform.Media, "EnterSndPlay"),
      FPlatform(platform),
      FPackage(package),
      FSettings(settings),
      FRandom(random) {
  SndPlay.OnNotify = [this] { SndPlayNotify(); };
}

std::string TMusic::WorkFile(const std::string& name) { return GetWorkFolder(*FPlatform.WorkFolder) + name; }

void TMusic::DeleteFile(const std::string& path) {
  RemoveFileQuietly(path);
}

void TMusic::PreparePlaylist() {
  // MelodyCount, not the size of a list, bounds the playback order, since the random choice below
  // shortens the count alone.
  MelodyCount = int32_t(FPackage.Music.size());
  if (OwnPlaylist()) {
    CustomPlayList = FPlatform.Settings
                         ? LoadCustomPlayListNoWindow(*FPlatform.Settings, FPackage.Strings.Strings[kStringSaverName])
                         : std::vector<std::string>{};
    MelodyCount = int32_t(CustomPlayList.size());
  }
  // The chosen entry is copied over entry 0 and the count drops to 1. With five melodies and 3
  // drawn, entry 3 overwrites entry 0, and the other entries stay in the list but are not reached.
  if (FSettings.PlayOneRandom && MelodyCount > 1) {
    const int32_t chosen = FRandom.Next(MelodyCount);
    if (OwnPlaylist()) CustomPlayList[0] = CustomPlayList[size_t(chosen)];
    else FPackage.Music[0] = FPackage.Music[size_t(chosen)];
    MelodyCount = 1;
  }
  CurrentMelody = 0;
}

void TMusic::Start() {
  if (FSettings.ShuffleMelody) {
    // As if a melody had just ended: the player's status reads successful before any play.
    SndPlayNotify();
  } else {
    // Needs PreparePlaylist first: until then CurrentMelody is -1 and LoadMelody returns at once.
    LoadMelody(CurrentMelody);
  }
}

// Plays one item of the list in use. The user's own file is opened where it lies, while a built-in
// melody is first extracted to a work file. An index out of range or a failure leaves the music
// silent, with no step on to the next item.
void TMusic::LoadMelody(int32_t index) {
  if (index < 0) return;
  if (OwnPlaylist()) {
    if (size_t(index) >= CustomPlayList.size() || !FileExists(CustomPlayList[size_t(index)])) return;
    try {
      SndPlay.Close();
      SndPlay.FileName = CustomPlayList[size_t(index)];
      SndPlay.Open();
      SndPlay.Play();
    } catch (const EMediaError&) {
      // A file the device cannot open: the music ends here, and the show goes on.
    }
    return;
  }
  if (index >= MelodyCount || size_t(index) >= FPackage.Music.size()) return;
  const TSCMusicEntry& entry = FPackage.Music[size_t(index)];
  try {
    const std::string file = WorkFile(MelodyFileName(entry));
    if (!ExtractItem(FPackage, MusicSource(FPackage, entry), file)) return;
    SndPlay.Close();
    SndPlay.FileName = file;
    SndPlay.Open();
    SndPlay.Play();
  } catch (const std::exception&) {
  }
}

// Moves to the next item after a successful end; any other status stops the chain here. LoadMelody
// starts the new item, whose own notification leads back to this method.
void TMusic::SndPlayNotify() {
  if (SndPlay.LastStatus != TMediaStatus::Successful) return;
  try {
    SndPlay.Close();
    // CurrentMelody still names the melody that has ended, so its work file must go before the
    // index moves on, and after Close has let go of it.
    if (!OwnPlaylist() && CurrentMelody >= 0 && size_t(CurrentMelody) < FPackage.Music.size())
      DeleteFile(WorkFile(MelodyFileName(FPackage.Music[size_t(CurrentMelody)])));
    if (FSettings.ShuffleMelody) {
      // A new round starts as the indices in order, then each position is swapped with a random
      // one. Items are taken from the back, so every melody plays once before the queue is
      // refilled.
      if (ShuffleQueue.empty() && !ShuffleDone) {
        ShuffleQueue.resize(size_t(std::max(MelodyCount, 0)));
        for (int32_t i = 0; i < MelodyCount; ++i) ShuffleQueue[size_t(i)] = i;
        for (int32_t j = 0; j < MelodyCount; ++j) std::swap(ShuffleQueue[size_t(j)], ShuffleQueue[size_t(FRandom.Next(MelodyCount))]);
      }
      if (ShuffleQueue.empty()) {
        CurrentMelody = -1;
      } else {
        CurrentMelody = ShuffleQueue.back();
        ShuffleQueue.pop_back();
        // Without Loop, taking the last index bars a refill: the next notification finds the queue
        // empty, sets CurrentMelody to -1 and nothing more plays.
        if (ShuffleQueue.empty() && !FSettings.Loop) ShuffleDone = true;
      }
    } else {
      ++CurrentMelody;
      // With three melodies, the end of index 2 gives 3: Loop turns it into 0, otherwise the range
      // check below ends the music.
      if (CurrentMelody >= MelodyCount && FSettings.Loop) CurrentMelody = 0;
    }
    if (CurrentMelody >= 0 && CurrentMelody < MelodyCount) LoadMelody(CurrentMelody);
  } catch (const std::exception&) {
  }
}

void TMusic::LoadEnterSound(int32_t index) {
  if (index < 0 || size_t(index) >= FPackage.EnterSounds.size()) return;
  try {
    // The previous sound is closed and its file deleted before the new one is extracted, so a
    // picture change cuts off a sound still playing.
    EnterSndPlay.Close();
    DeleteFile(EnterSndPlay.FileName);
    const TSCSoundEntry& entry = FPackage.EnterSounds[size_t(index)];
    const std::string file = WorkFile(EnterSoundFileName(entry));
    DeleteFile(file);
    if (!ExtractItem(FPackage, EnterSoundSource(FPackage, entry), file)) return;
    EnterSndPlay.FileName = file;
    EnterSndPlay.Open();
    EnterSndPlay.Play();
  } catch (const std::exception&) {
  }
}

void TMusic::Stop() {
  // Detached before Close, so that a notification arriving during the shutdown cannot start
  // another melody.
  SndPlay.OnNotify = nullptr;
  SndPlay.Close();
  if (!SndPlay.FileName.empty() && !OwnPlaylist()) DeleteFile(SndPlay.FileName);
  EnterSndPlay.Close();
  DeleteFile(EnterSndPlay.FileName);
}

void TMusic::DeleteMelodyFile() {
  if (!OwnPlaylist() && CurrentMelody >= 0 && CurrentMelody < int32_t(FPackage.Music.size()))
    DeleteFile(WorkFile(MelodyFileName(FPackage.Music[size_t(CurrentMelody)])));
}

}  // namespace saver
