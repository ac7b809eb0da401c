#pragma once
// The movie-player seam: a player of Flash movies placed in the display panel of the main window.
// A new player is made for every movie item; the show asks it whether the movie still plays.
// Main thread only.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "draw/types.h"

namespace saver {

// No movie player can be made (the player is not installed).
class EMoviePlayerError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class IMoviePlayer {
 public:
  virtual ~IMoviePlayer() = default;
  // The movie file; "none" lets go of it.
  virtual void SetMovie(const std::string& path) = 0;
  virtual std::string Movie() const = 0;
  // The player's place: the display panel, in the main window's client area.
  virtual void SetBounds(const TRect& bounds) = 0;
  virtual void SetVisible(bool visible) = 0;
  // A disabled panel passes no mouse input to the movie.
  virtual void SetInputEnabled(bool enabled) = 0;
  virtual void Play() = 0;
  virtual void Stop() = 0;
  // Stops the movie's own looping as well: it stays where it is.
  virtual void SetPlaying(bool playing) = 0;
  virtual bool IsPlaying() const = 0;
  // Back to the first frame. Frames count from 1; 0 while the player does not know.
  virtual void Rewind() {}
  virtual int32_t CurrentFrame() const { return 0; }
  virtual int32_t TotalFrames() const { return 0; }
  // The movie's own sound off or on.
  virtual void SetMuted(bool muted) {}
};

// The package's Flash block: where the player for this system is carried (a control file to
// install, or the files of a player that runs from a folder).
struct TMoviePlayerBlock {
  std::string ProgramPath;
  int64_t Position = 0;  // in the program file
  int64_t Size = 0;
  bool HasMovies = false;  // the show holds Flash items
};

class IMovieServices {
 public:
  virtual ~IMovieServices() = default;
  // The show holds Flash items and its package carries a Flash block: the player gets ready
  // before the first movie is due. Throws EMoviePlayerError where the player that must exist for
  // the show cannot be made (the control is not installed).
  virtual void Prepare(const TMoviePlayerBlock& block) {}
  // Throws EMoviePlayerError when no player can be made.
  virtual std::unique_ptr<IMoviePlayer> CreateMoviePlayer() = 0;
  // Installs the player carried in the Flash block of `programPath` (empty: the running program)
  // on the system; true when its registration was run. Messages are shown when asked for.
  virtual bool InstallPlayer(const std::string& programPath, bool showMessages) { return false; }
};

}  // namespace saver
