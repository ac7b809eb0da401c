#pragma once
// A decoder of raw LZMA streams: the "LZMA1" coding of compressed Flash movies (signature ZWS),
// whose header carries the five property bytes and whose data has no size of its own. Only the
// first bytes of a movie are ever needed, so decoding stops as soon as enough have come out.
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

namespace saver {

class ELzmaError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Decodes `data` (a raw LZMA stream with the given five property bytes: lc/lp/pb and the
// dictionary size) until `wanted` bytes have come out or the stream's end marker arrives. Throws
// ELzmaError on bad properties, data that ends early or refers outside what was decoded.
std::vector<uint8_t> DecodeLzma(std::span<const uint8_t> properties, std::span<const uint8_t> data, size_t wanted);

}  // namespace saver
