#pragma once
// Writing Windows bitmap files: 24 bits per pixel, rows bottom-up, the form every bitmap reader
// takes (the package's preview picture is one).
#include <string>

#include "draw/bitmap32.h"

namespace saver {

// Throws std::runtime_error on failure, removing a partial file. Alpha is dropped.
void SaveBmp(const TBitmap32& bitmap, const std::string& path);

}  // namespace saver
