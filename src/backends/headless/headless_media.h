#pragma once
// Media players of the headless back end: real players on the virtual clock. A play lasts as
// long as the file: the length comes from the file itself (WAV, MIDI, MP3, AVI) or from a table the caller
// fills (by file name, for any file); a file with neither cannot be opened, as a device that
// does not know it would refuse it. Every operation is logged, for tests and `saverkit play`.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/media.h"
#include "platform/movie.h"
#include "runtime/message_loop.h"

namespace saver {

struct TMediaLogEntry {
  uint64_t Time = 0;       // virtual milliseconds
  std::string Player;      // "SndPlay", "EnterSndPlay", "MPlay"
  std::string Op;          // "open", "play", "close", "rewind", "volume", "notify"
  std::string File;        // the file's name without its folder
  std::optional<TMediaStatus> Status;  // for "notify"
  int32_t Value = 0;       // for "volume"
};

// The length in milliseconds of a sound file, by its content: WAV (data bytes over bytes per
// second), Standard MIDI (the last event's time through every tempo change), MP3 (the sum of its
// frames); nothing for anything else.
std::optional<uint64_t> WavLengthMs(const std::string& path);
std::optional<uint64_t> MidiLengthMs(const std::string& path);
std::optional<uint64_t> Mp3LengthMs(const std::string& path);
std::optional<uint64_t> SoundLengthMs(const std::string& path);

// What a video player needs of an AVI file's main header: its length and its frame size.
struct TAviHeader {
  uint64_t LengthMs = 0;
  int32_t Width = 0, Height = 0;
};
std::optional<TAviHeader> ReadAviHeader(const std::string& path);

class THeadlessMedia : public IMediaServices {
 public:
  THeadlessMedia(TMessageLoop& loop, IClock& clock) : FLoop(loop), FClock(clock) {}
  std::unique_ptr<IMediaPlayer> CreatePlayer(const std::string& name) override;

  // Lengths by file name (the part after the last separator), ahead of the file's own header.
  std::map<std::string, uint64_t> Lengths;
  // Natural rectangles of videos by file name.
  std::map<std::string, TRect> VideoRects;
  // Files whose plays fail at once, as on a machine without a sound device.
  std::set<std::string> FailingPlays;
  // Where each player shows its open video, by player name (gone when it closes).
  std::map<std::string, TRect> DisplayRects;
  std::vector<TMediaLogEntry> Log;

  // For the players.
  TMessageLoop& Loop() { return FLoop; }
  IClock& Clock() { return FClock; }
  void Record(TMediaLogEntry entry);

 private:
  TMessageLoop& FLoop;
  IClock& FClock;
};

// Movie players of the headless back end, for tests: a movie plays for the length its file name
// has in `Lengths` (not at all when it has none) on the virtual clock, from Play until Stop. A
// platform offers them only when a test sets them in; `Available` false makes every creation
// fail as a missing player would.
class THeadlessMovies : public IMovieServices {
 public:
  explicit THeadlessMovies(IClock& clock) : FClock(clock) {}
  // Records the block; fails as a control that is not installed while `Installed` is false.
  void Prepare(const TMoviePlayerBlock& block) override;
  std::unique_ptr<IMoviePlayer> CreateMoviePlayer() override;
  // Records the call; the player is installed from then on when `InstallWorks`.
  bool InstallPlayer(const std::string& programPath, bool showMessages) override;

  bool Installed = true;
  bool InstallWorks = true;
  std::vector<TMoviePlayerBlock> Prepared;
  std::vector<std::pair<std::string, bool>> Installs;
  // The sound of the player made last.
  bool Muted = false;

  bool Available = true;
  std::map<std::string, uint64_t> Lengths;
  int32_t Created = 0;
  // The player made last, while it exists.
  IMoviePlayer* Current = nullptr;
  TRect Bounds;
  bool Visible = false;
  bool InputEnabled = true;
  // When each movie's play and stop came: virtual time, "play" or "stop", and the file's name.
  struct TEntry {
    uint64_t Time = 0;
    std::string Op, File;
  };
  std::vector<TEntry> Log;

  IClock& Clock() { return FClock; }

 private:
  IClock& FClock;
};

}  // namespace saver
