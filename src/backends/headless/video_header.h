#pragma once
// What the headless video player needs of a video file: its length and its frame size, from the
// headers of the containers the slideshow plays: AVI (the main header), MPEG-4 and QuickTime
// (the movie header and the first video track's header) and Matroska or WebM (the segment's
// information and the first video track). Anything else, or a damaged header, gives nothing.
#include <cstdint>
#include <optional>
#include <string>

namespace saver {

struct TVideoHeader {
  uint64_t LengthMs = 0;
  int32_t Width = 0, Height = 0;
};

std::optional<TVideoHeader> ReadAviHeader(const std::string& path);
std::optional<TVideoHeader> ReadIsoMediaHeader(const std::string& path);
std::optional<TVideoHeader> ReadMatroskaHeader(const std::string& path);
// Whichever of the three the file is.
std::optional<TVideoHeader> ReadVideoHeader(const std::string& path);

}  // namespace saver
