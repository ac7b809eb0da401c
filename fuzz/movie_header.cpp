// The frame size of a movie (stored, zlib or LZMA body): a size or an EMovieHeaderError.
#include <cstddef>
#include <cstdint>
#include <span>

#include "package/movie_header.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace saver;
  try {
    SwfFrameSize(std::span<const uint8_t>(data, size));
  } catch (const EMovieHeaderError&) {
  }
  return 0;
}
