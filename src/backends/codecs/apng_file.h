#pragma once
// Animated PNG files: an effect's run as one picture that any browser plays.
#include <cstdint>
#include <string>
#include <vector>

#include "draw/bitmap32.h"

namespace saver {

struct TApngFrame {
  TBitmap32 Picture;  // every frame the size of the first
  uint16_t DelayMs;
};

// Writes the frames as an animation that loops for ever. Throws std::runtime_error when the file
// cannot be written, std::invalid_argument without frames.
void SaveAnimatedPng(const std::vector<TApngFrame>& frames, const std::string& path);

}  // namespace saver
