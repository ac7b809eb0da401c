#pragma once
// Standard MIDI files as sound: FluidSynth renders a melody with the system's General MIDI sound
// font into 16-bit stereo samples as they are read, so a melody of any length costs no more than
// the part already heard, and rewinding renders again from the start.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <fluidsynth.h>


namespace saver {

// The rate and layout of the rendered samples.
constexpr int32_t kMidiSampleRate = 44100;
constexpr int32_t kMidiBytesPerFrame = 4;  // two channels of signed 16-bit, little-endian

// The installed General MIDI sound font, or empty when there is none.
std::string GeneralMidiSoundFont();

// True when the bytes start a Standard MIDI file, bare ("MThd") or in a RIFF "RMID" wrapper.
bool IsMidiData(const uint8_t* data, size_t size);

class TMidiRenderer {
 public:
  // Reads and checks the melody and loads the sound font; throws std::runtime_error with the
  // reason when either cannot be used.
  TMidiRenderer(const std::string& midiPath, const std::string& soundFont);
  ~TMidiRenderer();
  TMidiRenderer(const TMidiRenderer&) = delete;
  TMidiRenderer& operator=(const TMidiRenderer&) = delete;

  // Renders up to `size` bytes of samples (whole frames) into `out`; 0 once the melody and the
  // decay of its last notes are over.
  size_t Read(uint8_t* out, size_t size);
  // Moves to a byte position of the rendered stream.
  void Seek(uint64_t position);
  uint64_t Position() const { return FPosition; }

 private:
  void Restart();
  void Release();

  std::vector<uint8_t> FSmf;  // the bare Standard MIDI file
  std::string FSoundFont;
  fluid_settings_t* FSettings = nullptr;
  fluid_synth_t* FSynth = nullptr;
  fluid_player_t* FPlayer = nullptr;
  uint64_t FPosition = 0;
  int64_t FTailFrames = -1;  // frames still to render after the last event; -1 while playing
};

}  // namespace saver
