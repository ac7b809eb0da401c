// The lengths the headless media players read from sound and video files (WAV, Standard MIDI,
// MP3, AVI, MPEG-4/QuickTime, Matroska/WebM): a length or nothing, for any bytes.
#include <cstddef>
#include <cstdint>

#include "backends/headless/headless_media.h"
#include "backends/headless/video_header.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace saver;
  const std::string path = fuzz::WriteInput(data, size, "sound");
  (void)WavLengthMs(path);
  (void)MidiLengthMs(path);
  (void)Mp3LengthMs(path);
  (void)ReadAviHeader(path);
  (void)ReadIsoMediaHeader(path);
  (void)ReadMatroskaHeader(path);
  return 0;
}
