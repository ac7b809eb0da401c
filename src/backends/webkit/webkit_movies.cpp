// Flash movies in a WebKitGTK page (what it implements: webkit_movies.h).
#include "backends/webkit/webkit_movies.h"

#include "backends/webkit/webkit_api.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "backends/gtk/glib_poll.h"
#include "backends/webkit/flash_page.h"
#include "package/flash_block.h"
#include "package/movie_frames.h"
#include "platform/input.h"
#include "platform/work_folder.h"

namespace saver {

namespace {

// The folder of the work folder the player's files are read into.
constexpr std::string_view kPlayerFolder = "flash-player";
// A movie whose frames are marked has stopped when no frame came for this long, or for this many
// of its frames, whichever is longer (the player catches up late frames, but a busy machine may
// hold it back for a while).
constexpr uint64_t kStallMs = 2000;
constexpr double kStallFrames = 5;
// A movie that has not begun within this time never will (the player failed without a word).
constexpr uint64_t kLoadLimitMs = 60000;

// The smallest movie: one empty frame of one pixel (signature, version, length, rectangle of
// Nbits 1, rate 1, one frame, show frame, end).
const uint8_t kWarmUpMovie[] = {'F', 'W', 'S', 6, 17, 0, 0, 0, 0x08, 0x00, 0x01, 0x01, 0x00, 0x40, 0x00, 0x00, 0x00};

std::string ContentType(std::string_view name) {
  auto ends = [&](std::string_view tail) { return name.size() >= tail.size() && name.substr(name.size() - tail.size()) == tail; };
  if (ends(".html")) return "text/html";
  if (ends(".js")) return "text/javascript";
  if (ends(".wasm")) return "application/wasm";
  if (ends(".swf")) return "application/x-shockwave-flash";
  return "application/octet-stream";
}

uint32_t VirtualKey(guint keyval) {
  if (keyval == GDK_KEY_Escape) return VK_ESCAPE;
  if (keyval == GDK_KEY_F1) return VK_F1;
  if (keyval == GDK_KEY_F2) return VK_F2;
  if (keyval == GDK_KEY_Return) return VK_RETURN;
  if (keyval == GDK_KEY_space) return VK_SPACE;
  if (keyval >= GDK_KEY_a && keyval <= GDK_KEY_z) return uint32_t(keyval - GDK_KEY_a + 'A');
  if ((keyval >= GDK_KEY_A && keyval <= GDK_KEY_Z) || (keyval >= GDK_KEY_0 && keyval <= GDK_KEY_9)) return uint32_t(keyval);
  return 0xFF;
}

}  // namespace

// The one page of the run, with the window it is shown in. Main thread only.
class TWebKitPage {
 public:
  TWebKitPage(TWebKitHost& host, std::map<std::string, std::string> files) : FHost(host), FFiles(std::move(files)) {
    FContext = webkit_web_context_new_ephemeral();
    // The player refuses to start under a bare C locale ("invalid language tag").
    const gchar* languages[] = {"en-US", nullptr};
    webkit_web_context_set_preferred_languages(FContext, languages);
    webkit_web_context_set_cache_model(FContext, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    const std::string scheme(kFlashScheme);
    webkit_web_context_register_uri_scheme(FContext, scheme.c_str(), &TWebKitPage::OnScheme, this, nullptr);
    // Secure, so that the page may compile WebAssembly; fetches of it are treated as HTTP ones.
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(FContext);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());

    FContent = webkit_user_content_manager_new();
    const std::string channel(kFlashPageChannel);
    webkit_user_content_manager_register_script_message_handler(FContent, channel.c_str());
    const std::string signal = "script-message-received::" + channel;
    g_signal_connect_data(FContent, signal.c_str(), G_CALLBACK(&TWebKitPage::OnMessage), this, nullptr, GConnectFlags(0));
    // Movies start and sound without a user's click.
    FPolicies = webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr);
  }

  ~TWebKitPage() {
    DestroyView();
    if (FContainer) XDestroyWindow(FHost.Display, FContainer);
    if (FHost.Display) XFlush(FHost.Display);
    g_object_unref(FPolicies);
    g_object_unref(FContent);
    g_object_unref(FContext);
  }

  // The page in its window: made on first use, and again after its web process ended.
  void Start() {
    if (FView) return;
    if (!FContainer) {
      const uint64_t parent = FHost.ParentWindow ? FHost.ParentWindow() : 0;
      if (!parent || !FHost.Display) throw EMoviePlayerError("no window to show movies in");
      FContainer = XCreateSimpleWindow(FHost.Display, Window(parent), FBounds.Left, FBounds.Top,
                                       unsigned(std::max(1, FBounds.Width())), unsigned(std::max(1, FBounds.Height())), 0, 0, 0);
      ApplyInput();
      XFlush(FHost.Display);
    }
    FView = GTK_WIDGET(g_object_new(webkit_web_view_get_type(), "web-context", FContext, "user-content-manager",
                                    FContent, "website-policies", FPolicies, nullptr));
    WebKitSettings* settings = webkit_web_view_get_settings(WEBKIT_WEB_VIEW(FView));
    // The player draws on a plain canvas: WebGL would only cost more on a machine without a GPU.
    webkit_settings_set_enable_webgl(settings, FALSE);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
    const GdkRGBA black = {0, 0, 0, 1};
    webkit_web_view_set_background_color(WEBKIT_WEB_VIEW(FView), &black);
    g_signal_connect_data(FView, "decide-policy", G_CALLBACK(&TWebKitPage::OnDecidePolicy), this, nullptr, GConnectFlags(0));
    g_signal_connect_data(FView, "create", G_CALLBACK(&TWebKitPage::OnCreate), this, nullptr, GConnectFlags(0));
    g_signal_connect_data(FView, "permission-request", G_CALLBACK(&TWebKitPage::OnPermission), this, nullptr,
                          GConnectFlags(0));
    g_signal_connect_data(FView, "web-process-terminated", G_CALLBACK(&TWebKitPage::OnTerminated), this, nullptr,
                          GConnectFlags(0));
    gtk_widget_add_events(FView, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK | GDK_KEY_PRESS_MASK);
    g_signal_connect_data(FView, "event", G_CALLBACK(&TWebKitPage::OnInput), this, nullptr, GConnectFlags(0));
    // A popup window (no window manager sizes or places it) moved into the movie's window, which
    // is a child of the main window.
    FPlug = gtk_window_new(GTK_WINDOW_POPUP);
    gtk_window_set_default_size(GTK_WINDOW(FPlug), std::max(1, FBounds.Width()), std::max(1, FBounds.Height()));
    gtk_container_add(GTK_CONTAINER(FPlug), FView);
    gtk_widget_realize(FPlug);
    XReparentWindow(FHost.Display, gdk_x11_window_get_xid(gtk_widget_get_window(FPlug)), FContainer, 0, 0);
    XFlush(FHost.Display);
    gtk_widget_show_all(FPlug);
    SizePlug();
    FReady = false;
    FEnded = false;
    const std::string uri(kFlashPageUri);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(FView), uri.c_str());
  }

  // A new movie: its bytes are served to the page under a new name, so nothing of the last one
  // can answer for it.
  void Load(std::vector<uint8_t> bytes, const TMarkedMovie& header, bool muted) {
    if (FEnded) DestroyView();
    Start();
    ++FSerial;
    FMovie = std::move(bytes);
    FMarked = header.Marked;
    FTotalFrames = header.FrameCount;
    FFrameRate = header.FrameRate;
    FState = TState::Loading;
    FCurrentFrame = 0;
    FStopped = false;
    FLoadedAt = FHost.Loop->Clock().NowMs();
    FLastFrameAt = 0;
    FMuted = muted;
    Unmap();
    Run("saver.load('" + std::string(kFlashPageFolder) + "movie-" + std::to_string(FSerial) + ".swf', " +
        (muted ? "true" : "false") + ", true)");
  }

  void Unload() {
    FMovie.clear();
    FState = TState::Idle;
    Unmap();
    if (FView && !FEnded) Run("saver.unload()");
  }
  void Play() {
    FStopped = false;
    FLastFrameAt = FHost.Loop->Clock().NowMs();
    Run("saver.play()");
  }
  void Pause() {
    FStopped = true;
    Run("saver.pause()");
  }
  void Mute(bool muted) {
    FMuted = muted;
    Run(std::string("saver.mute(") + (muted ? "true" : "false") + ")");
  }

  bool Playing() {
    if (FStopped) return false;
    switch (FState) {
      case TState::Idle:
      case TState::Failed: return false;
      case TState::Loading:
        if (FHost.Loop->Clock().NowMs() - FLoadedAt < kLoadLimitMs) return true;
        Fail("the movie did not begin");
        return false;
      case TState::Loaded: break;
    }
    // Without marks (ActionScript 3) or with a single frame, the movie plays until it is stopped.
    if (!FMarked || FTotalFrames <= 1) return true;
    const uint64_t stall = std::max<uint64_t>(kStallMs, uint64_t(kStallFrames * 1000.0 / std::max(1.0, FFrameRate)));
    return FHost.Loop->Clock().NowMs() - FLastFrameAt < stall;
  }
  int32_t CurrentFrame() const { return FCurrentFrame; }
  int32_t TotalFrames() const { return FTotalFrames; }

  void Place(const TRect& bounds) {
    FBounds = bounds;
    if (!FContainer) return;
    XMoveResizeWindow(FHost.Display, FContainer, bounds.Left, bounds.Top, unsigned(std::max(1, bounds.Width())),
                      unsigned(std::max(1, bounds.Height())));
    XFlush(FHost.Display);
    SizePlug();
  }
  void SetVisible(bool visible) {
    FVisible = visible;
    if (visible && FState == TState::Loaded) Map();
    if (!visible) Unmap();
  }
  void SetInput(bool enabled) {
    FInput = enabled;
    ApplyInput();
  }

  bool Ready() const { return FReady; }
  void Terminate() {
    if (FView) webkit_web_view_terminate_web_process(WEBKIT_WEB_VIEW(FView));
  }

 private:
  enum class TState { Idle, Loading, Loaded, Failed };

  void Run(const std::string& script) {
    if (!FView) return;
    // Commands wait for the page; only the latest load matters then.
    if (!FReady) {
      FQueued.push_back(script);
      return;
    }
    webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(FView), script.c_str(), gssize(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
  }

  void Fail(const std::string& why) {
    if (FState == TState::Loading || FState == TState::Loaded) {
      std::fprintf(stderr, "saver: a Flash movie is skipped: %s\n", why.c_str());
      FState = TState::Failed;
    }
    Unmap();
  }

  void Map() {
    if (!FContainer || FMapped) return;
    XMapRaised(FHost.Display, FContainer);
    XFlush(FHost.Display);
    FMapped = true;
  }
  void Unmap() {
    if (!FContainer || !FMapped) return;
    XUnmapWindow(FHost.Display, FContainer);
    XFlush(FHost.Display);
    FMapped = false;
  }

  // The plug fills the movie's window. Without an embedding socket to size it, its X window is
  // sized directly; GTK follows the configure event it gets.
  void SizePlug() {
    if (!FPlug) return;
    const int w = std::max(1, FBounds.Width()), h = std::max(1, FBounds.Height());
    gtk_widget_set_size_request(FView, w, h);
    gtk_window_resize(GTK_WINDOW(FPlug), w, h);
    if (GdkWindow* window = gtk_widget_get_window(FPlug)) {
      XMoveResizeWindow(FHost.Display, gdk_x11_window_get_xid(window), 0, 0, unsigned(w), unsigned(h));
      XFlush(FHost.Display);
    }
  }

  // A disabled panel takes no pointer input: an empty input shape lets it through to the main
  // window below, whose events the saver already watches.
  void ApplyInput() {
    if (!FContainer) return;
    if (FInput) {
      XShapeCombineMask(FHost.Display, FContainer, ShapeInput, 0, 0, 0, ShapeSet);
    } else {
      XShapeCombineRectangles(FHost.Display, FContainer, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
    }
    XFlush(FHost.Display);
  }

  void DestroyView() {
    if (FPlug) gtk_widget_destroy(FPlug);
    FPlug = nullptr;
    FView = nullptr;
    FReady = false;
    FQueued.clear();
  }

  void Answer(const std::string& text) {
    int32_t frame = 0;
    if (text == "ready") {
      FReady = true;
      std::vector<std::string> queued;
      queued.swap(FQueued);
      for (const std::string& script : queued) Run(script);
    } else if (std::sscanf(text.c_str(), "frame %d", &frame) == 1) {
      if (FState != TState::Loaded && FState != TState::Loading) return;
      FCurrentFrame = frame;
      FLastFrameAt = FHost.Loop->Clock().NowMs();
    } else if (text.rfind("loaded ", 0) == 0) {
      if (FState != TState::Loading) return;
      FState = TState::Loaded;
      FLastFrameAt = FHost.Loop->Clock().NowMs();
      int w = 0, h = 0, frames = 0, as3 = 0;
      double rate = 0;
      if (std::sscanf(text.c_str(), "loaded %d %d %lf %d %d", &w, &h, &rate, &frames, &as3) == 5) {
        if (frames > 0) FTotalFrames = frames;
        if (rate > 0) FFrameRate = rate;
      }
      if (FVisible) Map();
    } else if (text.rfind("failed ", 0) == 0) {
      Fail(text.substr(7));
    }
  }

  void Serve(WebKitURISchemeRequest* request) {
    const std::string uri = webkit_uri_scheme_request_get_uri(request);
    const std::string folder(kFlashPageFolder);
    const std::string name = uri.rfind(folder, 0) == 0 ? uri.substr(folder.size()) : std::string();
    GInputStream* stream = nullptr;
    gint64 length = -1;
    if (name == "index.html" || name == "page.js") {
      const std::string_view text = name == "page.js" ? kFlashPageScript : kFlashPageHtml;
      GBytes* bytes = g_bytes_new(text.data(), text.size());
      stream = g_memory_input_stream_new_from_bytes(bytes);
      g_bytes_unref(bytes);
      length = gint64(text.size());
    } else if (name == "warm-up.swf") {
      GBytes* bytes = g_bytes_new(kWarmUpMovie, sizeof kWarmUpMovie);
      stream = g_memory_input_stream_new_from_bytes(bytes);
      g_bytes_unref(bytes);
      length = sizeof kWarmUpMovie;
    } else if (name == "movie-" + std::to_string(FSerial) + ".swf" && !FMovie.empty()) {
      GBytes* bytes = g_bytes_new(FMovie.data(), FMovie.size());
      stream = g_memory_input_stream_new_from_bytes(bytes);
      g_bytes_unref(bytes);
      length = gint64(FMovie.size());
    } else if (auto file = FFiles.find(name); file != FFiles.end()) {
      GFile* path = g_file_new_for_path(file->second.c_str());
      stream = G_INPUT_STREAM(g_file_read(path, nullptr, nullptr));
      g_object_unref(path);
      std::error_code error;
      const auto size = std::filesystem::file_size(file->second, error);
      if (!error) length = gint64(size);
    }
    if (!stream) {
      GError* error = g_error_new_literal(g_quark_from_static_string("saver-flash"), 404, "not served");
      webkit_uri_scheme_request_finish_error(request, error);
      g_error_free(error);
      return;
    }
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, length);
    webkit_uri_scheme_response_set_content_type(response, ContentType(name).c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    const std::string policy(kFlashPagePolicy);
    soup_message_headers_append(headers, "Content-Security-Policy", policy.c_str());
    soup_message_headers_append(headers, "Cache-Control", "no-store");
    soup_message_headers_append(headers, "Content-Type", ContentType(name).c_str());
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
  }

  static void OnScheme(WebKitURISchemeRequest* request, gpointer self) { static_cast<TWebKitPage*>(self)->Serve(request); }

  static void OnMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self) {
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    gchar* text = jsc_value_to_string(value);
    if (text) static_cast<TWebKitPage*>(self)->Answer(text);
    g_free(text);
  }

  // The page may show itself and nothing else: no link followed, no window opened.
  static gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
      WebKitNavigationAction* action =
          webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      const gchar* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
      if (uri && std::string_view(uri) == kFlashPageUri) webkit_policy_decision_use(decision);
      else webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    return FALSE;
  }
  static GtkWidget* OnCreate(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }
  static gboolean OnPermission(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
    webkit_permission_request_deny(request);
    return TRUE;
  }
  static void OnTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self) {
    auto* page = static_cast<TWebKitPage*>(self);
    page->FEnded = true;
    page->FReady = false;
    page->Fail(reason == WEBKIT_WEB_PROCESS_CRASHED ? "the web process crashed" : "the web process ended");
  }
  // The movie's own input, when the panel passes it, reaches the application's hook too.
  static gboolean OnInput(GtkWidget*, GdkEvent* event, gpointer self) {
    auto* page = static_cast<TWebKitPage*>(self);
    TInputMessage msg;
    switch (event->type) {
      case GDK_MOTION_NOTIFY:
        msg.Msg = WM_MOUSEMOVE;
        msg.Pos = TPoint{int32_t(event->motion.x_root), int32_t(event->motion.y_root)};
        break;
      case GDK_BUTTON_PRESS:
        msg.Msg = event->button.button == 3 ? WM_RBUTTONDOWN : event->button.button == 2 ? WM_MBUTTONDOWN : WM_LBUTTONDOWN;
        msg.Pos = TPoint{int32_t(event->button.x_root), int32_t(event->button.y_root)};
        break;
      case GDK_KEY_PRESS:
        msg.Msg = WM_KEYDOWN;
        msg.WParam = VirtualKey(event->key.keyval);
        break;
      default: return FALSE;
    }
    // From the loop, never inside GTK's handler: the hook may end the run.
    TMessageLoop* loop = page->FHost.Loop;
    loop->Post([loop, msg] { loop->DispatchInput(msg); });
    return FALSE;
  }

  TWebKitHost& FHost;
  std::map<std::string, std::string> FFiles;  // name served -> file
  WebKitWebContext* FContext = nullptr;
  WebKitUserContentManager* FContent = nullptr;
  WebKitWebsitePolicies* FPolicies = nullptr;
  GtkWidget* FPlug = nullptr;
  GtkWidget* FView = nullptr;
  Window FContainer = 0;
  bool FMapped = false;
  bool FReady = false;
  bool FEnded = false;
  std::vector<std::string> FQueued;
  TRect FBounds{0, 0, 1, 1};
  bool FVisible = false;
  bool FInput = false;

  uint64_t FSerial = 0;
  std::vector<uint8_t> FMovie;
  TState FState = TState::Idle;
  bool FMarked = false;
  bool FStopped = false;
  bool FMuted = false;
  int32_t FTotalFrames = 0;
  int32_t FCurrentFrame = 0;
  double FFrameRate = 0;
  uint64_t FLoadedAt = 0;
  uint64_t FLastFrameAt = 0;
};

namespace {

class TWebKitMovie : public IMoviePlayer {
 public:
  explicit TWebKitMovie(TWebKitPage& page) : FPage(page) {}
  ~TWebKitMovie() override { FPage.Unload(); }

  void SetMovie(const std::string& path) override {
    FMovie = path;
    if (path == "none") {
      FPage.Unload();
      FHeader = TMarkedMovie();
    }
  }
  std::string Movie() const override { return FMovie; }
  void SetBounds(const TRect& bounds) override { FPage.Place(bounds); }
  void SetVisible(bool visible) override { FPage.SetVisible(visible); }
  void SetInputEnabled(bool enabled) override { FPage.SetInput(enabled); }
  // The movie is read and checked here: one that is not a Flash movie, or whose body cannot be
  // decoded, fails its item at once.
  void Play() override {
    if (!FLoaded) {
      std::ifstream in(FMovie, std::ios::binary);
      if (!in) throw EMoviePlayerError("cannot open " + FMovie);
      std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      try {
        FHeader = MarkMovieFrames(bytes);
      } catch (const EMovieHeaderError& error) {
        std::fprintf(stderr, "saver: a Flash movie is skipped: %s\n", error.what());
        throw EMoviePlayerError(error.what());
      }
      FLoaded = true;
      FPage.Load(std::move(FHeader.Bytes), FHeader, FMuted);
      return;
    }
    FPage.Play();
  }
  void Stop() override { FPage.Pause(); }
  void SetPlaying(bool playing) override {
    if (playing) FPage.Play();
    else FPage.Pause();
  }
  bool IsPlaying() const override { return FPage.Playing(); }
  void Rewind() override {
    FLoaded = false;
    Play();
  }
  int32_t CurrentFrame() const override { return FPage.CurrentFrame(); }
  int32_t TotalFrames() const override { return FPage.TotalFrames(); }
  void SetMuted(bool muted) override {
    FMuted = muted;
    if (FLoaded) FPage.Mute(muted);
  }

 private:
  TWebKitPage& FPage;
  std::string FMovie;
  TMarkedMovie FHeader;
  bool FLoaded = false;
  bool FMuted = false;
};

}  // namespace

TWebKitMovies::TWebKitMovies(TWebKitHost host) : FHost(std::move(host)) {}

TWebKitMovies::~TWebKitMovies() {
  FPage.reset();
  if (FPoll && FHost.SetForeignPoll) FHost.SetForeignPoll(nullptr);
  // The player's files (some 30 MB) go with the run; the next run reads them again.
  if (!FFolder.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(FFolder, ignored);
  }
}

void TWebKitMovies::Unavailable(const std::string& why) {
  FUnavailable = why;
  if (FSaid) return;
  FSaid = true;
  std::fprintf(stderr, "saver: Flash items are skipped: %s\n", why.c_str());
}

void TWebKitMovies::Prepare(const TMoviePlayerBlock& block) {
  if (FPage || !FUnavailable.empty()) return;
  try {
    TPackage package;
    package.FilePath = block.ProgramPath;
    package.Start = block.Position;
    package.Fixed.FlashSize = int32_t(block.Size);
    if (FlashBlockKind(package) != TFlashBlockKind::PlayerFiles) {
      Unavailable("the saver carries no Flash player for Linux");
      return;
    }
    // Without the web engine nothing of the player is needed.
    WebKitFunctions();
    // The player's files go into the run's own work folder, each under the name the block gives
    // it (plain names only, checked by the reader).
    if (!FHost.WorkFolder) throw std::runtime_error("no work folder");
    const std::filesystem::path folder = std::filesystem::path(FHost.WorkFolder->Path()) / kPlayerFolder;
    std::filesystem::create_directories(folder);
    FFolder = folder.string();
    std::map<std::string, std::string> files;
    for (const TFlashPlayerFile& file : ReadFlashPlayerFiles(package)) {
      const std::vector<uint8_t> bytes = ReadFlashPlayerFile(package, file);
      const std::filesystem::path path = folder / file.Name;
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
      if (!out) throw std::runtime_error("cannot write " + path.string());
      files[file.Name] = path.string();
    }
    if (!files.count("ruffle.js")) throw std::runtime_error("the saver's Flash player lacks ruffle.js");
    // GDK on X only: the movie's window is a child of the main window on the X server.
    gdk_set_allowed_backends("x11");
    if (!gtk_init_check(nullptr, nullptr)) throw std::runtime_error("GTK cannot open the display");
    FPoll = std::make_unique<TGlibPoll>();
    if (FHost.SetForeignPoll) FHost.SetForeignPoll(FPoll.get());
    FPage = std::make_unique<TWebKitPage>(FHost, std::move(files));
    FPage->Start();
  } catch (const std::exception& error) {
    FPage.reset();
    Unavailable(error.what());
  }
}

std::unique_ptr<IMoviePlayer> TWebKitMovies::CreateMoviePlayer() {
  if (!FPage) {
    if (FUnavailable.empty()) Unavailable("the saver carries no Flash player");
    throw EMoviePlayerError(FUnavailable);
  }
  return std::make_unique<TWebKitMovie>(*FPage);
}

bool TWebKitMovies::PageReady() const { return FPage && FPage->Ready(); }

void TWebKitMovies::TerminateWebProcess() {
  if (FPage) FPage->Terminate();
}

}  // namespace saver
