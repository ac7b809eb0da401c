#pragma once
// Numbers stored as bytes in either order, read from `p` onwards: little-endian as the Windows
// formats keep them (bitmaps, icons, metafiles, the package's records, RIFF and Flash files),
// big-endian as PNG and MIDI files do. The caller has checked that the bytes are there.
#include <cstdint>

namespace saver {

constexpr uint16_t ReadLe16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
constexpr uint32_t ReadLe32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
constexpr uint16_t ReadBe16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }
constexpr uint32_t ReadBe32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

}  // namespace saver
