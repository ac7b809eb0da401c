/*
 * Imitates media playback without producing sound or pictures. A player finds out how long a file
 * lasts, from a table or from the file itself, and lets a timer on the message loop report the end
 * after that much virtual time. What players do goes into a log with its time, so a run can be
 * checked afterwards. Movies work without a timer: they compare the clock with a stored end time
 * when asked. The players keep references to the media and movies objects that create them, which
 * must outlive them.
 */
#include "backends/headless/headless_media.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "backends/headless/video_header.h"
#include "runtime/timer.h"
#include "text/byte_order.h"

namespace saver {

namespace {

// Accepts both kinds of slash, as paths may be written in either style. The tables of lengths,
// failures and video sizes are keyed by this bare name, so files of the same name in different
// folders share an entry.
std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

class THeadlessPlayer : public IMediaPlayer {
 public:
  THeadlessPlayer(THeadlessMedia& media, std::string name)
      : FMedia(media), FName(std::move(name)), FEnd(media.Loop(), 0) {
    FEnd.OnTimer = [this] { Completed(); };
  }

  // Closes the previous file first, so a failed open leaves the player closed. The length comes
  // from the table, then a video header, then the sound formats. A failure is logged as an "open"
  // too, before the exception.
  void Open(const std::string& path) override {
    Close();
    const std::string name = BaseName(path);
    std::optional<uint64_t> length;
    if (auto known = FMedia.Lengths.find(name); known != FMedia.Lengths.end()) length = known->second;
    else if (const auto video = ReadVideoHeader(path)) length = video->LengthMs;
    else length = SoundLengthMs(path);
    // A length from the table is not enough: the file must also exist and be readable.
    if (!length || !std::ifstream(path)) {
      Record("open", name);
      throw EMediaError("The specified file cannot be played on the specified device: " + name);
    }
    FFile = name;
    FPath = path;
    FLength = *length;
    FPosition = 0;
    FOpen = true;
    Record("open", name);
  }

  // Plays from the current position to the end: with a length of 3000 and a position of 1000 the
  // timer is set to 2000 ms.
  void Play() override {
    if (!FOpen) return;
    // A play still running is superseded by the new one; its notification comes through the loop.
    if (FPlaying)
      FMedia.Loop().Post([this, alive = std::weak_ptr<bool>(FAlive)] {
        // The player may be gone when the loop gets here. FAlive dies with it, so the expired
        // pointer keeps `this` from being touched.
        if (!alive.expired()) Notify(TMediaStatus::Superseded);
      });
    Record("play", FFile);
    FPlaying = true;
    FStarted = FMedia.Clock().NowMs();
    // A play meant to fail has no time left, so Completed reports the failure almost at once.
    const uint64_t left = FMedia.FailingPlays.count(FFile) ? 0 : FLength - FPosition;
    // The end comes through the loop, never from inside this call: a file of no length ends at
    // the next turn of the loop.
    FEnd.SetInterval(int32_t(std::max<uint64_t>(left, 1)));
    FEnd.SetEnabled(true);
  }

  void Close() override {
    if (!FOpen) return;
    // Disables the timer, so a closed file never reports its end. No notification is sent for a
    // play cut short this way.
    Stop();
    FOpen = false;
    FMedia.DisplayRects.erase(FName);
    Record("close", FFile);
  }

  void Rewind() override {
    if (!FOpen) return;
    Stop();
    FPosition = 0;
    Record("rewind", FFile);
  }

  void SetVolume(int32_t value) override {
    // The time of 0 is filled in by THeadlessMedia::Record.
    TMediaLogEntry entry{0, FName, "volume", FFile, std::nullopt, value};
    FMedia.Record(entry);
  }

  // A size given for the file by name wins over the one in its header; a file with neither, such
  // as a sound, has an empty rectangle.
  TRect DisplayRect() override {
    if (!FOpen) return {};
    if (auto rect = FMedia.VideoRects.find(FFile); rect != FMedia.VideoRects.end()) return rect->second;
    const auto video = ReadVideoHeader(FPath);
    return video ? TRect{0, 0, video->Width, video->Height} : TRect{};
  }
  // Keyed by the player's name, unlike VideoRects, which goes by file name.
  void SetDisplayRect(const TRect& rect) override { FMedia.DisplayRects[FName] = rect; }

 private:
  void Stop() {
    if (!FPlaying) return;
    // Keeps the place reached, so a later Play goes on from there: started at 5000 from position
    // 1000 and stopped at 5700, it becomes 1700. The cap matters when the clock has passed the end
    // before the timer has fired.
    FPosition = std::min(FLength, FPosition + (FMedia.Clock().NowMs() - FStarted));
    FPlaying = false;
    FEnd.SetEnabled(false);
  }
  // The state is settled before Notify, because the callback may call Play on this same player;
  // with FPlaying still set, that would post a false Superseded.
  void Completed() {
    FEnd.SetEnabled(false);
    FPlaying = false;
    if (FMedia.FailingPlays.count(FFile)) {
      Notify(TMediaStatus::Failure);
      return;
    }
    FPosition = FLength;
    Notify(TMediaStatus::Successful);
  }
  void Notify(TMediaStatus status) {
    TMediaLogEntry entry{0, FName, "notify", FFile, status, 0};
    // Logged ahead of the callback, so that whatever the callback does appears after its cause.
    FMedia.Record(entry);
    if (OnNotify) OnNotify(status);
  }
  void Record(const char* op, const std::string& file) { FMedia.Record(TMediaLogEntry{0, FName, op, file, std::nullopt, 0}); }

  THeadlessMedia& FMedia;
  std::string FName;
  TTimer FEnd;
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);  // for notifications posted to the loop
  std::string FFile, FPath;
  uint64_t FLength = 0, FPosition = 0, FStarted = 0;
  bool FOpen = false, FPlaying = false;
};

}  // namespace

// Walks the RIFF chunks to "data" and divides its size by the byte rate from "fmt ". At 176400
// bytes a second, 352800 bytes of data give 2000 ms. Anything cut short or out of order gives no
// length.
std::optional<uint64_t> WavLengthMs(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char head[12];
  if (!in.read(reinterpret_cast<char*>(head), 12) || std::string(reinterpret_cast<char*>(head), 4) != "RIFF" ||
      std::string(reinterpret_cast<char*>(head) + 8, 4) != "WAVE")
    return std::nullopt;
  uint32_t bytesPerSecond = 0;
  // The limit keeps a damaged file from being walked for long.
  for (int chunks = 0; chunks < 64; ++chunks) {
    unsigned char chunk[8];
    if (!in.read(reinterpret_cast<char*>(chunk), 8)) return std::nullopt;
    const std::string id(reinterpret_cast<char*>(chunk), 4);
    const uint32_t size = ReadLe32(chunk + 4);
    if (id == "fmt " && size >= 16) {
      unsigned char fmt[16];
      if (!in.read(reinterpret_cast<char*>(fmt), 16)) return std::nullopt;
      bytesPerSecond = ReadLe32(fmt + 8);
      // Skips the rest of a longer format chunk and the padding byte that follows a chunk of odd
      // size: a size of 18 leaves 2 bytes to pass.
      in.seekg(std::streamoff(size - 16 + (size & 1)), std::ios::cur);
    } else if (id == "data") {
      // Data ahead of the format has no rate to divide by.
      if (bytesPerSecond == 0) return std::nullopt;
      // Widened first, because the product overflows 32 bits above roughly 4.3 million bytes.
      return uint64_t(size) * 1000 / bytesPerSecond;
    } else {
      in.seekg(std::streamoff(size + (size & 1)), std::ios::cur);
    }
  }
  return std::nullopt;
}

namespace {

std::optional<std::vector<uint8_t>> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A year: longer than any sound a package plays.
constexpr double kLongestSoundMs = 365.0 * 24 * 3600 * 1000;

}  // namespace

// Reads the tracks once for the last tick and the tempo changes, then turns ticks into time. The
// conversion has to wait, because a tempo change found in one track applies to the others as well.
std::optional<uint64_t> MidiLengthMs(const std::string& path) {
  const auto bytes = ReadAll(path);
  // The fixed header fields below reach up to byte 13, so 14 bytes are the least that can be read.
  if (!bytes || bytes->size() < 14 || std::memcmp(bytes->data(), "MThd", 4) != 0) return std::nullopt;
  const std::vector<uint8_t>& b = *bytes;
  const uint32_t headerSize = ReadBe32(&b[4]);
  const uint16_t tracks = ReadBe16(&b[10]);
  const uint16_t division = ReadBe16(&b[12]);
  if (division == 0) return std::nullopt;
  // Every event's tick, with the tempo changes (ticks -> microseconds per quarter note).
  std::vector<std::pair<uint64_t, uint32_t>> tempos;
  uint64_t lastTick = 0;
  // The header's own size is used, so one longer than the usual 6 bytes is stepped over correctly.
  size_t pos = 8 + size_t(headerSize);
  for (uint16_t t = 0; t < tracks; ++t) {
    // Every track the header announces, whole: a file that ends early is damaged.
    if (pos + 8 > b.size() || std::memcmp(&b[pos], "MTrk", 4) != 0) return std::nullopt;
    const size_t end = pos + 8 + size_t(ReadBe32(&b[pos + 4]));
    if (end > b.size()) return std::nullopt;
    size_t p = pos + 8;
    uint64_t tick = 0;
    uint8_t running = 0;
    // Reads a number stored seven bits to a byte, highest first, where a set top bit means that
    // more follows. The bytes 0x81 0x48 give 1 * 128 + 72 = 200. It fails at the end of the track
    // or when the fourth byte still announces another.
    const auto varLen = [&](uint64_t& value) {
      value = 0;
      for (int i = 0; i < 4 && p < end; ++i) {
        const uint8_t c = b[p++];
        value = (value << 7) | (c & 0x7F);
        if (!(c & 0x80)) return true;
      }
      return false;
    };
    while (p < end) {
      uint64_t delta;
      if (!varLen(delta)) return std::nullopt;
      tick += delta;
      if (p >= end) break;
      uint8_t status = b[p];
      // A byte below 0x80 is already data for the previous status. It is not consumed here, so the
      // step over the data bytes further down counts it.
      if (status & 0x80) ++p;
      else status = running;
      if (status == 0xFF) {
        if (p >= end) break;
        const uint8_t type = b[p++];
        uint64_t length;
        if (!varLen(length) || p + length > end) return std::nullopt;
        // The tempo is a three-byte number, highest byte first: 07 A1 20 is 500000 microseconds.
        if (type == 0x51 && length == 3) tempos.emplace_back(tick, uint32_t(b[p] << 16 | b[p + 1] << 8 | b[p + 2]));
        p += size_t(length);
        if (type == 0x2F) break;  // end of track
      } else if (status == 0xF0 || status == 0xF7) {
        uint64_t length;
        if (!varLen(length) || p + length > end) return std::nullopt;
        p += size_t(length);
      } else if (status >= 0x80) {
        running = status;
        // Program change and channel pressure carry one data byte, the other channel messages two.
        p += (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
      } else {
        return std::nullopt;  // data without a status
      }
      lastTick = std::max(lastTick, tick);
    }
    // Goes by the announced size, so bytes after an end-of-track event do not shift the next
    // track.
    pos = end;
  }
  // A length beyond any real melody's (the ticks and tempos of a damaged file can reach past
  // what a number of milliseconds holds) is no sound's.
  const auto milliseconds = [](double ms) -> std::optional<uint64_t> {
    // Tested before the conversion, since casting a double outside the integer's range is
    // undefined. The negated comparison also catches a value that is not a number.
    if (!(ms >= 0) || ms >= kLongestSoundMs) return std::nullopt;
    return uint64_t(ms + 0.5);
  };
  // Here ticks are fixed parts of a second and tempos play no role. A division of 0xE728 has -25
  // in its high byte and 40 in its low one: 25 * 40 = 1000 ticks a second, so 3000 ticks last 3000
  // ms.
  if (division & 0x8000) {
    // SMPTE time: frames a second and ticks a frame.
    const int fps = -int8_t(division >> 8), ticksPerFrame = division & 0xFF;
    if (fps <= 0 || ticksPerFrame == 0) return std::nullopt;
    return milliseconds(double(lastTick) * 1000.0 / double(fps * ticksPerFrame));
  }
  // Each track counts from tick 0, so changes gathered from several tracks need not be in order.
  std::sort(tempos.begin(), tempos.end());
  double us = 0;
  uint64_t at = 0;
  uint32_t tempo = 500000;  // 120 beats a minute until told otherwise
  // Adds up the stretches between changes, each at the tempo valid before it. With 480 ticks a
  // quarter, 960 ticks at 500000 take one second; a change to 250000 there makes the next 960 take
  // half a second, 1500 ms together.
  for (const auto& [tick, value] : tempos) {
    if (tick > lastTick) break;
    us += double(tick - at) * tempo / division;
    at = tick;
    tempo = value;
  }
  us += double(lastTick - at) * tempo / division;
  return milliseconds(us / 1000.0);
}

// Adds up the durations of the frames, so files with varying bit rates come out right too. Before
// the first frame it searches byte by byte; after it, the first thing that is not a frame ends the
// count.
std::optional<uint64_t> Mp3LengthMs(const std::string& path) {
  const auto bytes = ReadAll(path);
  if (!bytes) return std::nullopt;
  const std::vector<uint8_t>& b = *bytes;
  size_t p = 0;
  // An ID3v2 tag ahead of the frames.
  if (b.size() >= 10 && std::memcmp(b.data(), "ID3", 3) == 0)
    p = 10 + (size_t(b[6] & 0x7F) << 21 | size_t(b[7] & 0x7F) << 14 | size_t(b[8] & 0x7F) << 7 | size_t(b[9] & 0x7F));
  static const int kBitrates[2][16] = {{0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
                                       {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}};
  static const int kRates[3] = {44100, 48000, 32000};
  double ms = 0;
  int frames = 0;
  while (p + 4 <= b.size()) {
    const uint8_t* h = &b[p];
    // Layer III frames of MPEG 1, 2 or 2.5.
    if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0 || (h[1] & 0x06) != 0x02) {
      if (frames > 0) break;  // a tag or garbage after the frames
      ++p;
      continue;
    }
    const int version = (h[1] >> 3) & 3;  // 3: MPEG 1, 2: MPEG 2, 0: MPEG 2.5
    const int bitrateIndex = h[2] >> 4, rateIndex = (h[2] >> 2) & 3;
    // Rejects the reserved values and the free bit rate. This has to precede the table lookups:
    // kRates has no entry 3, and a bit rate of 0 would give no frame size.
    if (version == 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) {
      if (frames > 0) break;
      ++p;
      continue;
    }
    const bool mpeg1 = version == 3;
    // MPEG 2 halves the rates and MPEG 2.5 quarters them: 44100 becomes 22050 or 11025.
    const int rate = kRates[rateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    const int bitrate = kBitrates[mpeg1 ? 0 : 1][bitrateIndex] * 1000;
    const int samples = mpeg1 ? 1152 : 576;
    // The frame's size in bytes, with its padding byte. For MPEG 1 at 128000 bits and 44100 Hz
    // that is 144 * 128000 / 44100 = 417, or 418 when padded.
    const size_t size = size_t(samples / 8 * bitrate / rate + ((h[2] >> 1) & 1));
    if (size < 4) break;
    // Summed as a fraction, about 26.12 ms for 1152 samples at 44100 Hz, and rounded once at the
    // end so that errors do not pile up.
    ms += samples * 1000.0 / rate;
    ++frames;
    p += size;
  }
  if (frames == 0) return std::nullopt;
  return uint64_t(ms + 0.5);
}

// MP3 comes last because its reader searches the whole file for a frame; WAV and MIDI are
// recognised by their first bytes, and sound data in them could look like a frame.
std::optional<uint64_t> SoundLengthMs(const std::string& path) {
  if (auto wav = WavLengthMs(path)) return wav;
  if (auto midi = MidiLengthMs(path)) return midi;
  return Mp3LengthMs(path);
}

std::unique_ptr<IMediaPlayer> THeadlessMedia::CreatePlayer(const std::string& name) {
  return std::make_unique<THeadlessPlayer>(*this, name);
}

void THeadlessMedia::Record(TMediaLogEntry entry) {
  entry.Time = FClock.NowMs();
  Log.push_back(std::move(entry));
}

namespace {

class THeadlessMovie : public IMoviePlayer {
 public:
  // The newest movie player becomes the current one; the destructor clears the pointer only if it
  // is still its own, so the end of an older player does not hide a newer one.
  explicit THeadlessMovie(THeadlessMovies& movies) : FMovies(movies) { FMovies.Current = this; }
  ~THeadlessMovie() override {
    if (FMovies.Current == this) FMovies.Current = nullptr;
  }
  void SetMovie(const std::string& path) override {
    FMovie = path;
    FPlaying = false;
  }
  std::string Movie() const override { return FMovie; }
  void SetBounds(const TRect& bounds) override { FMovies.Bounds = bounds; }
  void SetVisible(bool visible) override { FMovies.Visible = visible; }
  void SetInputEnabled(bool enabled) override { FMovies.InputEnabled = enabled; }
  void Play() override {
    FMovies.Log.push_back({FMovies.Clock().NowMs(), "play", BaseName(FMovie)});
    const auto length = FMovies.Lengths.find(BaseName(FMovie));
    // A movie without an entry in Lengths is logged as played but never counts as playing.
    FPlaying = length != FMovies.Lengths.end();
    if (FPlaying) FEnd = FMovies.Clock().NowMs() + length->second;
  }
  void Stop() override {
    FMovies.Log.push_back({FMovies.Clock().NowMs(), "stop", BaseName(FMovie)});
    FPlaying = false;
  }
  // A request to play is ignored, because only Play sets the end time that IsPlaying needs.
  void SetPlaying(bool playing) override {
    if (!playing) FPlaying = false;
  }
  // The end itself no longer counts: started at 1000 with a length of 500, it plays up to 1499.
  bool IsPlaying() const override { return FPlaying && FMovies.Clock().NowMs() < FEnd; }
  void SetMuted(bool muted) override { FMovies.Muted = muted; }

 private:
  THeadlessMovies& FMovies;
  std::string FMovie;
  bool FPlaying = false;
  uint64_t FEnd = 0;
};

}  // namespace

void THeadlessMovies::Prepare(const TMoviePlayerBlock& block) {
  // Kept before the check, so a refused attempt can be seen as well.
  Prepared.push_back(block);
  if (!Installed) throw EMoviePlayerError("the movie player is not installed");
}

// InstallWorks decides the outcome; after a success, Prepare stops throwing.
bool THeadlessMovies::InstallPlayer(const std::string& programPath, bool showMessages) {
  Installs.emplace_back(programPath, showMessages);
  Installed = InstallWorks;
  return InstallWorks;
}

std::unique_ptr<IMoviePlayer> THeadlessMovies::CreateMoviePlayer() {
  // Checked apart from Installed, and ahead of the counter, so Created leaves out refused
  // requests.
  if (!Available) throw EMoviePlayerError("no movie player is installed");
  ++Created;
  return std::make_unique<THeadlessMovie>(*this);
}

}  // namespace saver
