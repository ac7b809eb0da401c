#pragma once
// A Flash movie made to say where its main timeline is: before every frame of the main timeline
// ends, an action is added that traces kMovieFrameCommand and the frame's number (the player
// hands traces to its host, whatever the movie may script). A host that hears frame after
// frame knows the movie plays; when the numbers stop, the movie has stopped (its own stop action,
// or its last frame without looping); a number lower than the one before is a loop.
// Movies in ActionScript 3 run no such actions: they are returned unchanged and say so.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "package/movie_header.h"

namespace saver {

inline constexpr std::string_view kMovieFrameCommand = "saverframe";

struct TMarkedMovie {
  // The movie, uncompressed (signature FWS), with the marks; or unchanged when Marked is false.
  std::vector<uint8_t> Bytes;
  bool Marked = false;
  uint16_t FrameCount = 0;  // as the header gives it
  double FrameRate = 0;     // frames per second, as the header gives it
  bool ActionScript3 = false;
};

// Throws EMovieHeaderError when the movie is not a Flash movie or its body cannot be decoded
// or walked (a tag that reaches past the end). An uncompressed size past `maxSize` is refused.
TMarkedMovie MarkMovieFrames(std::span<const uint8_t> movie, size_t maxSize = size_t(512) << 20);

}  // namespace saver
