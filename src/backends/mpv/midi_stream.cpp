/*
 * Turns a melody file into 16-bit stereo samples on demand. The constructor reduces the file to
 * its bare MIDI bytes and has Restart build the synthesizer and player. Read renders the next
 * samples, which also moves the player on, and after the last tick counts down a short tail before
 * it returns 0. Seek goes forward by rendering and discarding, and backward by starting anew,
 * which is why the MIDI bytes and the font's path are kept.
 */
#include "backends/mpv/midi_stream.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <sys/stat.h>

#include "backends/mpv/mpv_api.h"
#include "text/byte_order.h"

namespace saver {

namespace {

// The decay left to the last notes once the melody's last event has played.
constexpr int64_t kTailFrames = kMidiSampleRate / 2;
// Read looks for the melody's end once per call, so this also limits how late the end is noticed:
// 1024 frames are about 23 ms.
constexpr int32_t kFramesPerWrite = 1024;

// stat follows symbolic links, so a link to a font counts as a file, while a directory does not.
bool FileExists(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// FluidSynth reports through its own log on stderr; a saver has nobody to read it.
void QuietLog() {
  // The log functions are global to the library, so setting them once serves all renderers.
  static std::once_flag once;
  std::call_once(once, [] {
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
      fluid_set_log_function(level, nullptr, nullptr);
  });
}

}  // namespace

std::string GeneralMidiSoundFont() {
  // The alternative Debian's sound-font packages maintain first, then the fonts they install.
  static const char* const kCandidates[] = {
      "/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf2/TimGM6mb.sf2",
      "/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/soundfonts/default.sf2",
      "/usr/share/soundfonts/FluidR3_GM.sf2"};
  for (const char* path : kCandidates)
    if (FileExists(path)) return path;
  return {};
}

// Each size test comes before its comparisons, so short or empty data is not read past its end.
// Bytes 4 to 7 of the wrapper hold the RIFF size and are not checked.
bool IsMidiData(const uint8_t* data, size_t size) {
  if (size >= 4 && std::memcmp(data, "MThd", 4) == 0) return true;
  return size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "RMID", 4) == 0;
}

TMidiRenderer::TMidiRenderer(const std::string& midiPath, const std::string& soundFont)
    : FSoundFont(soundFont) {
  QuietLog();
  std::ifstream in(midiPath, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + midiPath);
  std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (!IsMidiData(bytes.data(), bytes.size())) throw std::runtime_error("not a MIDI file");
  if (std::memcmp(bytes.data(), "RIFF", 4) == 0) {
    // An RMID file carries the Standard MIDI file as its "data" chunk.
    size_t p = 12;
    while (p + 8 <= bytes.size()) {
      const uint32_t length = ReadLe32(&bytes[p + 4]);
      // The length is compared with the bytes left after the chunk header, so a damaged length
      // cannot lead to a read beyond the file.
      if (std::memcmp(&bytes[p], "data", 4) == 0 && length <= bytes.size() - p - 8) {
        FSmf.assign(bytes.begin() + std::ptrdiff_t(p + 8), bytes.begin() + std::ptrdiff_t(p + 8 + length));
        break;
      }
      // RIFF chunks are padded to an even size: a length of 5 takes 8 + 5 + 1 = 14 bytes.
      p += 8 + size_t(length) + (length & 1);
    }
    // Catches both a wrapper without a usable "data" chunk, which leaves FSmf empty, and a chunk
    // holding something else.
    if (FSmf.size() < 4 || std::memcmp(FSmf.data(), "MThd", 4) != 0)
      throw std::runtime_error("RMID file without MIDI data");
  } else {
    FSmf = std::move(bytes);
  }
  if (FSoundFont.empty()) throw std::runtime_error("no General MIDI sound font is installed");
  Restart();
}

TMidiRenderer::~TMidiRenderer() { Release(); }

// Deletes in reverse order of creation, since the player uses the synth and the synth uses the
// settings. Clearing the pointers makes a second call harmless.
void TMidiRenderer::Release() {
  if (FPlayer) {
    fluid_player_stop(FPlayer);
    delete_fluid_player(FPlayer);
  }
  if (FSynth) delete_fluid_synth(FSynth);
  if (FSettings) delete_fluid_settings(FSettings);
  FPlayer = nullptr;
  FSynth = nullptr;
  FSettings = nullptr;
}

void TMidiRenderer::Restart() {
  Release();
  FSettings = new_fluid_settings();
  if (!FSettings) throw std::runtime_error("FluidSynth cannot start");
  fluid_settings_setnum(FSettings, "synth.sample-rate", kMidiSampleRate);
  // The player follows the rendered samples, not the wall clock: rendering runs ahead of time.
  fluid_settings_setstr(FSettings, "player.timing-source", "sample");
  fluid_settings_setint(FSettings, "synth.lock-memory", 0);
  FSynth = new_fluid_synth(FSettings);
  if (!FSynth) throw std::runtime_error("FluidSynth cannot start");
  if (fluid_synth_sfload(FSynth, FSoundFont.c_str(), 1) == FLUID_FAILED)
    throw std::runtime_error("cannot load the sound font " + FSoundFont);
  FPlayer = new_fluid_player(FSynth);
  if (!FPlayer || fluid_player_add_mem(FPlayer, FSmf.data(), FSmf.size()) != FLUID_OK ||
      fluid_player_play(FPlayer) != FLUID_OK)
    throw std::runtime_error("FluidSynth cannot play the melody");
  FPosition = 0;
  FTailFrames = -1;
}

size_t TMidiRenderer::Read(uint8_t* out, size_t size) {
  size_t frames = size / kMidiBytesPerFrame;
  if (FTailFrames < 0) {
    // The player keeps reporting "playing" for a while after the last event; the last tick
    // is the melody's end.
    const int total = fluid_player_get_total_ticks(FPlayer);
    // A total of 0 is not taken as the end, because tick 0 would already have reached it before
    // anything was played.
    if (fluid_player_get_status(FPlayer) != FLUID_PLAYER_PLAYING ||
        (total > 0 && fluid_player_get_current_tick(FPlayer) >= total))
      FTailFrames = kTailFrames;
  }
  // The tail limits the request: its 22050 frames come out as at most 1024 at a time, so 21 full
  // writes and one of 546.
  if (FTailFrames >= 0) frames = std::min<size_t>(frames, size_t(FTailFrames));
  frames = std::min<size_t>(frames, kFramesPerWrite);
  if (frames == 0) return 0;
  // Both channels go to the same buffer, left from sample 0 and right from sample 1, each in steps
  // of 2, which interleaves them.
  if (fluid_synth_write_s16(FSynth, int(frames), out, 0, 2, out, 1, 2) != FLUID_OK) return 0;
  if (FTailFrames >= 0) FTailFrames -= int64_t(frames);
  const size_t bytes = frames * kMidiBytesPerFrame;
  FPosition += bytes;
  return bytes;
}

void TMidiRenderer::Seek(uint64_t position) {
  // Rounds down to a whole frame, so 10 becomes 8, and the loop below can meet the position
  // exactly.
  position -= position % kMidiBytesPerFrame;
  if (position < FPosition) Restart();
  std::vector<uint8_t> scratch(kFramesPerWrite * kMidiBytesPerFrame);
  // Going forward costs as much as rendering the skipped part. A position past the end stops where
  // Read returns 0.
  while (FPosition < position) {
    const size_t want = size_t(std::min<uint64_t>(scratch.size(), position - FPosition));
    if (Read(scratch.data(), want) == 0) break;
  }
}

}  // namespace saver
