#pragma once
// Comparing pixels that went through a decoder, a lossy format or a scaler: close enough when the
// red, green and blue channels each differ by at most `tolerance`.
#include <cstdint>
#include <cstdlib>

namespace saver::testing {

inline bool Near(uint32_t pixel, uint32_t expected, int tolerance = 8) {
  for (int shift : {0, 8, 16})
    if (std::abs(int((pixel >> shift) & 0xFF) - int((expected >> shift) & 0xFF)) > tolerance) return false;
  return true;
}

}  // namespace saver::testing
