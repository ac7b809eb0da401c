#pragma once
// The movie-player seam: a player of Flash movies placed in the display panel of the main window.
// A new player is made for every movie item; the show asks it whether the movie still plays.
// Main thread only.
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
};

class IMovieServices {
 public:
  virtual ~IMovieServices() = default;
  // Throws EMoviePlayerError when no player can be made.
  virtual std::unique_ptr<IMoviePlayer> CreateMoviePlayer() = 0;
};

}  // namespace saver
