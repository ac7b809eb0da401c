#include "backends/mpv/mpv_media.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sys/stat.h>


#include "backends/mpv/midi_stream.h"
#include "backends/mpv/mpv_api.h"
#include "draw/bitmap32.h"

namespace saver {

namespace {

// Melodies reach mpv through this protocol: FluidSynth's samples as raw 16-bit stereo.
constexpr const char* kMidiProtocol = "saver-midi";
constexpr const char* kMidiFileOptions =
    "demuxer=rawaudio,demuxer-rawaudio-format=s16le,demuxer-rawaudio-rate=44100,"
    "demuxer-rawaudio-channels=2";
// From this client API version on (mpv 0.38), "loadfile" takes an index before its options.
constexpr unsigned long kLoadfileIndexVersion = 0x00020003;
// A local file that will not load within this time is taken as one the device cannot open.
constexpr auto kOpenTimeout = std::chrono::seconds(10);

// ---- The MIDI protocol: mpv's reading thread calls these ----

int64_t MidiRead(void* cookie, char* buf, uint64_t size) {
  try {
    return int64_t(static_cast<TMidiRenderer*>(cookie)->Read(reinterpret_cast<uint8_t*>(buf), size_t(size)));
  } catch (...) {
    return -1;
  }
}

int64_t MidiSeek(void* cookie, int64_t offset) {
  try {
    auto* renderer = static_cast<TMidiRenderer*>(cookie);
    renderer->Seek(uint64_t(std::max<int64_t>(offset, 0)));
    return int64_t(renderer->Position());
  } catch (...) {
    return MPV_ERROR_GENERIC;
  }
}

void MidiClose(void* cookie) { delete static_cast<TMidiRenderer*>(cookie); }

int MidiOpen(void* soundFont, char* uri, mpv_stream_cb_info* info) {
  const std::string prefix = std::string(kMidiProtocol) + "://";
  const std::string path = std::string(uri).substr(std::min(prefix.size(), std::strlen(uri)));
  try {
    info->cookie = new TMidiRenderer(path, *static_cast<const std::string*>(soundFont));
  } catch (...) {
    return MPV_ERROR_LOADING_FAILED;
  }
  info->read_fn = MidiRead;
  info->seek_fn = MidiSeek;
  info->close_fn = MidiClose;
  return 0;
}

// The sound outputs that can exist on this machine, best first: the sound server, PipeWire when
// its socket is there, ALSA when there are sound cards. Trying the others would only fill stderr
// with their complaints before mpv falls back to no sound.
std::string SoundOutputs() {
  std::string outputs = "pulse";
  struct stat st{};
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && stat((std::string(runtime) + "/pipewire-0").c_str(), &st) == 0) outputs += ",pipewire";
  if (stat("/dev/snd", &st) == 0) outputs += ",alsa";
  return outputs;
}

bool FileIsMidi(const std::string& path) {
  uint8_t head[12] = {};
  std::ifstream in(path, std::ios::binary);
  in.read(reinterpret_cast<char*>(head), sizeof head);
  return IsMidiData(head, size_t(in.gcount()));
}

// What the player's callbacks, called on mpv's threads, may touch: they only post work to the
// main thread, which finds the player (if it still exists) through `Owner`.
class TMpvPlayer;
struct TCallbackContext {
  TMessageLoop* Loop = nullptr;
  std::atomic<bool> EventsPosted{false};
  std::atomic<bool> FramePosted{false};
  TMpvPlayer* Owner = nullptr;  // main thread only
  std::weak_ptr<TCallbackContext> Self;
};

class TMpvPlayer : public IMediaPlayer {
 public:
  TMpvPlayer(TMessageLoop& loop, IWindowServices& windows, const std::string& soundFont, bool video);
  ~TMpvPlayer() override;

  void Open(const std::string& path) override;
  void Play() override;
  void Close() override;
  void Rewind() override;
  void SetVolume(int32_t value) override;
  TRect DisplayRect() override;
  void SetDisplayRect(const TRect& rect) override;

  void DrainEvents();
  void RenderFrame();
  void Notify(TMediaStatus status);

 private:
  // mpv starts with the first file, not with the show: a silent show never pays for it.
  void Start();
  void Command(std::initializer_list<const char*> args);
  bool LoadFile();

  IWindowServices& FWindows;
  std::string FSoundFont;
  std::shared_ptr<TCallbackContext> FContext = std::make_shared<TCallbackContext>();
  mpv_handle* FMpv = nullptr;
  mpv_render_context* FRender = nullptr;
  bool FVideo = false;
  bool FLoaded = false;
  bool FPlaying = false;
  // The file played to its end: mpv has let it go, and the next play loads it again.
  bool FEnded = false;
  std::string FUrl;
  bool FMidi = false;
  TRect FNatural;
  TRect FDisplay;
  std::vector<uint32_t> FFrame;  // 64-byte aligned rows of the display rectangle's size
  size_t FFrameStride = 0;
  uint32_t* FFramePixels = nullptr;
};

// mpv has events to read (any thread).
void WakeUp(void* data) {
  auto* context = static_cast<TCallbackContext*>(data);
  if (context->EventsPosted.exchange(true)) return;
  context->Loop->Post([weak = context->Self] {
    const auto alive = weak.lock();
    if (!alive) return;
    alive->EventsPosted = false;
    if (alive->Owner) alive->Owner->DrainEvents();
  });
}

// mpv has a new video frame to draw (any thread).
void FrameReady(void* data) {
  auto* context = static_cast<TCallbackContext*>(data);
  if (context->FramePosted.exchange(true)) return;
  context->Loop->Post([weak = context->Self] {
    const auto alive = weak.lock();
    if (!alive) return;
    alive->FramePosted = false;
    if (alive->Owner) alive->Owner->RenderFrame();
  });
}

TMpvPlayer::TMpvPlayer(TMessageLoop& loop, IWindowServices& windows, const std::string& soundFont,
                       bool video)
    : FWindows(windows), FSoundFont(soundFont), FVideo(video) {
  FContext->Loop = &loop;
  FContext->Owner = this;
  FContext->Self = FContext;
}

void TMpvPlayer::Start() {
  if (FMpv) return;
  FMpv = mpv_create();
  if (!FMpv) throw EMediaError("the media device cannot start");
  // Nothing of a user's own mpv set-up applies: no configuration files, scripts, key bindings,
  // terminal output or neighbouring subtitle and sound files. A file from a package plays alone:
  // the entries of a playlist, the parts of an edit list or of ordered chapters, and whatever a
  // demuxer would fetch for it (segments, network streams) are never opened.
  static const char* const kOptions[][2] = {
      {"config", "no"}, {"terminal", "no"}, {"msg-level", "all=no"}, {"idle", "yes"},
      {"input-default-bindings", "no"}, {"input-vo-keyboard", "no"}, {"input-terminal", "no"},
      {"input-ipc-server", ""}, {"osc", "no"},
      {"access-references", "no"}, {"load-unsafe-playlists", "no"}, {"ordered-chapters", "no"},
      {"demuxer-lavf-o", "protocol_whitelist=file"},
      {"load-scripts", "no"}, {"ytdl", "no"}, {"load-stats-overlay", "no"},
      {"load-osd-console", "no"}, {"load-auto-profiles", "no"}, {"sub-auto", "no"},
      {"audio-file-auto", "no"}, {"cover-art-auto", "no"}, {"audio-display", "no"},
      {"resume-playback", "no"}, {"hwdec", "no"}, {"keepaspect", "no"},
      // A file ends once its sound has been heard, not when its last sample is decoded.
      {"keep-open", "no"}, {"pause", "yes"},
      // Without a sound device a melody still plays, silently and in real time.
      {"audio-fallback-to-null", "yes"}, {"audio-client-name", "saver"}};
  for (const auto& option : kOptions) mpv_set_option_string(FMpv, option[0], option[1]);
  mpv_set_option_string(FMpv, "vo", FVideo ? "libmpv" : "null");
  mpv_set_option_string(FMpv, "ao", SoundOutputs().c_str());
  if (!FVideo) mpv_set_option_string(FMpv, "vid", "no");
  if (mpv_initialize(FMpv) < 0) {
    mpv_terminate_destroy(FMpv);
    FMpv = nullptr;
    throw EMediaError("the media device cannot start");
  }
  mpv_stream_cb_add_ro(FMpv, kMidiProtocol, &FSoundFont, MidiOpen);
  // mpv reports the end of a file when its last sample is decoded, and goes idle once the sound
  // output has played what it still held: that is when the listener hears the end.
  mpv_observe_property(FMpv, 0, "idle-active", MPV_FORMAT_FLAG);
  if (FVideo) {
    mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_SW)},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    if (mpv_render_context_create(&FRender, FMpv, params) < 0) FRender = nullptr;
    else mpv_render_context_set_update_callback(FRender, FrameReady, FContext.get());
  }
  mpv_set_wakeup_callback(FMpv, WakeUp, FContext.get());
}

TMpvPlayer::~TMpvPlayer() {
  FContext->Owner = nullptr;
  if (FRender) {
    mpv_render_context_set_update_callback(FRender, nullptr, nullptr);
    mpv_render_context_free(FRender);
  }
  if (FMpv) {
    mpv_set_wakeup_callback(FMpv, nullptr, nullptr);
    mpv_terminate_destroy(FMpv);
  }
}

void TMpvPlayer::Command(std::initializer_list<const char*> args) {
  std::vector<const char*> argv(args);
  argv.push_back(nullptr);
  mpv_command(FMpv, argv.data());
}

bool TMpvPlayer::LoadFile() {
  std::vector<const char*> argv =
      LoadfileArguments(FUrl.c_str(), FMidi ? kMidiFileOptions : nullptr, mpv_client_api_version());
  return mpv_command(FMpv, argv.data()) >= 0;
}

void TMpvPlayer::Open(const std::string& path) {
  Close();
  Start();
  // A relative path or one that looks like an address must still name a local file.
  FMidi = FileIsMidi(path);
  FUrl = FMidi ? std::string(kMidiProtocol) + "://" + path
               : (path.empty() || path[0] == '/' ? path : "./" + path);
  mpv_set_property_string(FMpv, "pause", "yes");
  if (!LoadFile()) throw EMediaError("cannot open " + path);
  // Opening waits for the file: it ends loaded, or with mpv's reason why not. The end of a file
  // that was playing before can still come first.
  const auto deadline = std::chrono::steady_clock::now() + kOpenTimeout;
  bool started = false;
  for (;;) {
    const double left = std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) {
      Command({"stop"});
      throw EMediaError("timed out opening " + path);
    }
    const mpv_event* event = mpv_wait_event(FMpv, left);
    if (event->event_id == MPV_EVENT_START_FILE) {
      started = true;
    } else if (event->event_id == MPV_EVENT_FILE_LOADED && started) {
      break;
    } else if (event->event_id == MPV_EVENT_END_FILE && started) {
      const auto* end = static_cast<const mpv_event_end_file*>(event->data);
      throw EMediaError(end->reason == MPV_END_FILE_REASON_ERROR ? mpv_error_string(end->error)
                                                                : "cannot open " + path);
    } else if (event->event_id == MPV_EVENT_SHUTDOWN) {
      throw EMediaError("the media device has shut down");
    }
  }
  FLoaded = true;
  FPlaying = FEnded = false;
  // The natural size, kept for after the end of the file.
  FNatural = TRect{};
  int64_t w = 0, h = 0;
  if (FRender && mpv_get_property(FMpv, "width", MPV_FORMAT_INT64, &w) >= 0 &&
      mpv_get_property(FMpv, "height", MPV_FORMAT_INT64, &h) >= 0 && w > 0 && h > 0)
    FNatural = TRect{0, 0, int32_t(w), int32_t(h)};
}

void TMpvPlayer::Play() {
  if (!FLoaded) return;
  FPlaying = true;
  mpv_set_property_string(FMpv, "pause", "no");
  // Played to its end before: from the start again.
  if (FEnded) {
    FEnded = false;
    if (!LoadFile()) {
      FContext->Loop->Post([weak = FContext->Self] {
        if (const auto alive = weak.lock(); alive && alive->Owner) alive->Owner->Notify(TMediaStatus::Failure);
      });
    }
  }
}

void TMpvPlayer::Close() {
  if (!FMpv) return;
  if (FLoaded) Command({"stop"});
  FLoaded = FPlaying = FEnded = false;
  if (!FDisplay.IsEmpty()) {
    // The video goes; the window's own picture shows again where it was.
    ISurface& surface = FWindows.MainWindow().Surface();
    const TRect rect = IntersectRect(FDisplay, surface.Canvas().BoundsRect());
    if (!rect.IsEmpty() && surface.Bitmap().Width() == surface.Canvas().Width() &&
        surface.Bitmap().Height() == surface.Canvas().Height()) {
      surface.Canvas().CopyRect(rect, surface.Bitmap(), rect);
      surface.CanvasChanged(rect);
    }
  }
  FDisplay = TRect{};
}

void TMpvPlayer::Rewind() {
  // A file played to its end starts from the beginning anyway.
  if (!FLoaded || FEnded) return;
  Command({"seek", "0", "absolute", "exact"});
}

void TMpvPlayer::SetVolume(int32_t value) {
  if (!FLoaded) return;
  // The system's media devices count volume in thousandths, mpv in hundredths.
  double volume = std::clamp(value, 0, 1000) / 10.0;
  mpv_set_property(FMpv, "volume", MPV_FORMAT_DOUBLE, &volume);
}

TRect TMpvPlayer::DisplayRect() { return FLoaded ? FNatural : TRect{}; }

void TMpvPlayer::SetDisplayRect(const TRect& rect) {
  FDisplay = rect;
  const int32_t w = std::max(rect.Width(), 1), h = std::max(rect.Height(), 1);
  // mpv's software renderer is fastest on rows that start at 64-byte boundaries.
  FFrameStride = (size_t(w) * 4 + 63) / 64 * 64;
  FFrame.assign(FFrameStride / 4 * size_t(h) + 16, 0);
  const uintptr_t address = reinterpret_cast<uintptr_t>(FFrame.data());
  FFramePixels = reinterpret_cast<uint32_t*>((address + 63) / 64 * 64);
}

void TMpvPlayer::RenderFrame() {
  if (!FRender) return;
  if (!(mpv_render_context_update(FRender) & MPV_RENDER_UPDATE_FRAME)) return;
  // A frame is always taken, shown or not, so that playback never waits for the window.
  int size[2] = {1, 1};
  size_t stride = 64;
  uint32_t scratch[32];
  void* pixels = reinterpret_cast<void*>((reinterpret_cast<uintptr_t>(scratch) + 63) / 64 * 64);
  if (FLoaded && !FDisplay.IsEmpty() && FFramePixels) {
    size[0] = FDisplay.Width();
    size[1] = FDisplay.Height();
    stride = FFrameStride;
    pixels = FFramePixels;
  }
  mpv_render_param params[] = {{MPV_RENDER_PARAM_SW_SIZE, size},
                               {MPV_RENDER_PARAM_SW_FORMAT, const_cast<char*>("bgr0")},
                               {MPV_RENDER_PARAM_SW_STRIDE, &stride},
                               {MPV_RENDER_PARAM_SW_POINTER, pixels},
                               {MPV_RENDER_PARAM_INVALID, nullptr}};
  if (mpv_render_context_render(FRender, params) < 0 || pixels != FFramePixels) return;
  ISurface& surface = FWindows.MainWindow().Surface();
  TBitmap32& canvas = surface.Canvas();
  const TRect rect = IntersectRect(FDisplay, canvas.BoundsRect());
  if (rect.IsEmpty()) return;
  // The fourth byte of "bgr0" is padding: the canvas gets opaque pixels.
  for (int32_t y = rect.Top; y < rect.Bottom; ++y) {
    const uint32_t* src = FFramePixels + size_t(y - FDisplay.Top) * (FFrameStride / 4) + (rect.Left - FDisplay.Left);
    TColor32* dst = canvas.ScanLine(y) + rect.Left;
    for (int32_t x = 0; x < rect.Width(); ++x) dst[x] = src[x] | 0xFF000000u;
  }
  surface.CanvasChanged(rect);
}

void TMpvPlayer::Notify(TMediaStatus status) {
  FPlaying = false;
  if (OnNotify) OnNotify(status);
}

void TMpvPlayer::DrainEvents() {
  // The handler of a notification may open the next file on this very player, which reads the
  // events it needs itself; the loop here goes on with what is left.
  const auto keep = FContext;
  while (keep->Owner == this) {
    const mpv_event* event = mpv_wait_event(FMpv, 0);
    if (event->event_id == MPV_EVENT_NONE) break;
    if (!FPlaying) continue;
    if (event->event_id == MPV_EVENT_END_FILE) {
      // Stops (a close, another file) are the player's own doing and report nothing.
      const auto* end = static_cast<const mpv_event_end_file*>(event->data);
      if (end->reason == MPV_END_FILE_REASON_EOF) FEnded = true;
      if (end->reason == MPV_END_FILE_REASON_ERROR) {
        FEnded = true;
        Notify(TMediaStatus::Failure);
      }
    } else if (event->event_id == MPV_EVENT_PROPERTY_CHANGE && FEnded) {
      const auto* property = static_cast<const mpv_event_property*>(event->data);
      if (property->format == MPV_FORMAT_FLAG && *static_cast<const int*>(property->data) != 0 &&
          std::strcmp(property->name, "idle-active") == 0)
        Notify(TMediaStatus::Successful);
    }
  }
}

}  // namespace

TMpvMedia::TMpvMedia(TMessageLoop& loop, IWindowServices& windows)
    : FLoop(loop), FWindows(windows), FSoundFont(GeneralMidiSoundFont()) {}

std::unique_ptr<IMediaPlayer> TMpvMedia::CreatePlayer(const std::string& name) {
  // Only the video player draws; the sound players never decode pictures (cover art included).
  return std::make_unique<TMpvPlayer>(FLoop, FWindows, FSoundFont, name == "MPlay");
}

std::vector<const char*> LoadfileArguments(const char* url, const char* options, unsigned long apiVersion) {
  std::vector<const char*> argv{"loadfile", url, "replace"};
  if (options) {
    if (apiVersion >= kLoadfileIndexVersion) argv.push_back("-1");
    argv.push_back(options);
  }
  argv.push_back(nullptr);
  return argv;
}

}  // namespace saver
