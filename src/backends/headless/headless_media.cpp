#include "backends/headless/headless_media.h"

#include <algorithm>
#include <fstream>

#include "runtime/timer.h"

namespace saver {

namespace {

std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

uint32_t Le32(const unsigned char* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

class THeadlessPlayer : public IMediaPlayer {
 public:
  THeadlessPlayer(THeadlessMedia& media, std::string name)
      : FMedia(media), FName(std::move(name)), FEnd(media.Loop(), 0) {
    FEnd.OnTimer = [this] { Completed(); };
  }

  void Open(const std::string& path) override {
    Close();
    const std::string name = BaseName(path);
    std::optional<uint64_t> length;
    if (auto known = FMedia.Lengths.find(name); known != FMedia.Lengths.end()) length = known->second;
    else length = WavLengthMs(path);
    if (!length || !std::ifstream(path)) {
      Record("open", name);
      throw EMediaError("The specified file cannot be played on the specified device: " + name);
    }
    FFile = name;
    FLength = *length;
    FPosition = 0;
    FOpen = true;
    Record("open", name);
  }

  void Play() override {
    if (!FOpen) return;
    // A play still running is superseded by the new one; its notification comes through the loop.
    if (FPlaying)
      FMedia.Loop().Post([this, alive = std::weak_ptr<bool>(FAlive)] {
        if (!alive.expired()) Notify(TMediaStatus::Superseded);
      });
    Record("play", FFile);
    FPlaying = true;
    FStarted = FMedia.Clock().NowMs();
    const uint64_t left = FLength - FPosition;
    // The end comes through the loop, never from inside this call: a file of no length ends at
    // the next turn of the loop.
    FEnd.SetInterval(int32_t(std::max<uint64_t>(left, 1)));
    FEnd.SetEnabled(true);
  }

  void Close() override {
    if (!FOpen) return;
    Stop();
    FOpen = false;
    Record("close", FFile);
  }

  void Rewind() override {
    if (!FOpen) return;
    Stop();
    FPosition = 0;
    Record("rewind", FFile);
  }

  void SetVolume(int32_t value) override {
    TMediaLogEntry entry{0, FName, "volume", FFile, std::nullopt, value};
    FMedia.Record(entry);
  }

  TRect DisplayRect() override {
    auto rect = FMedia.VideoRects.find(FFile);
    return rect == FMedia.VideoRects.end() ? TRect{} : rect->second;
  }
  void SetDisplayRect(const TRect&) override {}

 private:
  void Stop() {
    if (!FPlaying) return;
    FPosition = std::min(FLength, FPosition + (FMedia.Clock().NowMs() - FStarted));
    FPlaying = false;
    FEnd.SetEnabled(false);
  }
  void Completed() {
    FEnd.SetEnabled(false);
    FPlaying = false;
    FPosition = FLength;
    Notify(TMediaStatus::Successful);
  }
  void Notify(TMediaStatus status) {
    TMediaLogEntry entry{0, FName, "notify", FFile, status, 0};
    FMedia.Record(entry);
    if (OnNotify) OnNotify(status);
  }
  void Record(const char* op, const std::string& file) { FMedia.Record(TMediaLogEntry{0, FName, op, file, std::nullopt, 0}); }

  THeadlessMedia& FMedia;
  std::string FName;
  TTimer FEnd;
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);  // for notifications posted to the loop
  std::string FFile;
  uint64_t FLength = 0, FPosition = 0, FStarted = 0;
  bool FOpen = false, FPlaying = false;
};

}  // namespace

std::optional<uint64_t> WavLengthMs(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char head[12];
  if (!in.read(reinterpret_cast<char*>(head), 12) || std::string(reinterpret_cast<char*>(head), 4) != "RIFF" ||
      std::string(reinterpret_cast<char*>(head) + 8, 4) != "WAVE")
    return std::nullopt;
  uint32_t bytesPerSecond = 0;
  for (int chunks = 0; chunks < 64; ++chunks) {
    unsigned char chunk[8];
    if (!in.read(reinterpret_cast<char*>(chunk), 8)) return std::nullopt;
    const std::string id(reinterpret_cast<char*>(chunk), 4);
    const uint32_t size = Le32(chunk + 4);
    if (id == "fmt " && size >= 16) {
      unsigned char fmt[16];
      if (!in.read(reinterpret_cast<char*>(fmt), 16)) return std::nullopt;
      bytesPerSecond = Le32(fmt + 8);
      in.seekg(std::streamoff(size - 16 + (size & 1)), std::ios::cur);
    } else if (id == "data") {
      if (bytesPerSecond == 0) return std::nullopt;
      return uint64_t(size) * 1000 / bytesPerSecond;
    } else {
      in.seekg(std::streamoff(size + (size & 1)), std::ios::cur);
    }
  }
  return std::nullopt;
}

std::unique_ptr<IMediaPlayer> THeadlessMedia::CreatePlayer(const std::string& name) {
  return std::make_unique<THeadlessPlayer>(*this, name);
}

void THeadlessMedia::Record(TMediaLogEntry entry) {
  entry.Time = FClock.NowMs();
  Log.push_back(std::move(entry));
}

}  // namespace saver
