#pragma once
// PNG files through libpng: the format the tools write frames in and tests keep fixtures in.
#include <string>

#include "draw/bitmap32.h"

namespace saver {

// Load throws std::runtime_error on any failure; Save likewise, removing a partial file.
TBitmap32 LoadPng(const std::string& path);
void SavePng(const TBitmap32& bitmap, const std::string& path);

}  // namespace saver
