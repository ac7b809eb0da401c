// Media players of the Windows back end (what they implement: mci_media.h).
#include "backends/win32/mci_media.h"

// clang-format off
#include <mmsystem.h>
#include <digitalv.h>
// clang-format on

#include <algorithm>
#include <optional>

#include "backends/win32/windows_text.h"

namespace saver {

namespace {

constexpr wchar_t kNotifyClass[] = L"LumivaneSaverMedia";
constexpr wchar_t kPanelClass[] = L"LumivaneSaverPanel";

LRESULT CALLBACK NotifyProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK PanelProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

void RegisterClasses() {
  static const bool registered = [] {
    WNDCLASSEXW notify{};
    notify.cbSize = sizeof notify;
    notify.lpfnWndProc = NotifyProc;
    notify.hInstance = GetModuleHandleW(nullptr);
    notify.lpszClassName = kNotifyClass;
    RegisterClassExW(&notify);
    // The panel is black until the device draws its first frame.
    WNDCLASSEXW panel{};
    panel.cbSize = sizeof panel;
    panel.lpfnWndProc = PanelProc;
    panel.hInstance = GetModuleHandleW(nullptr);
    panel.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    panel.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    panel.lpszClassName = kPanelClass;
    RegisterClassExW(&panel);
    return true;
  }();
  (void)registered;
}

std::optional<TMediaStatus> StatusOf(WPARAM flags) {
  switch (flags) {
    case MCI_NOTIFY_SUCCESSFUL:
      return TMediaStatus::Successful;
    case MCI_NOTIFY_SUPERSEDED:
      return TMediaStatus::Superseded;
    case MCI_NOTIFY_ABORTED:
      return TMediaStatus::Aborted;
    case MCI_NOTIFY_FAILURE:
      return TMediaStatus::Failure;
    default:
      return std::nullopt;
  }
}

// The extensions of the videos phones and cameras record, which the system's table of extensions
// does not give to a device: they open on the "mpegvideo" device, which plays whatever the
// system's decoders take.
bool IsPhoneVideo(const std::wstring& file) {
  const size_t dot = file.find_last_of(L'.');
  if (dot == std::wstring::npos || file.find_first_of(L"\\/", dot) != std::wstring::npos) return false;
  std::wstring ext = file.substr(dot + 1);
  for (wchar_t& c : ext) c = wchar_t(c >= L'A' && c <= L'Z' ? c - L'A' + L'a' : c);
  for (const wchar_t* phone : {L"mp4", L"m4v", L"mov", L"mkv", L"webm"})
    if (ext == phone) return true;
  return false;
}

// The device's own text for an error code.
std::string ErrorText(MCIERROR error) {
  wchar_t text[MAXERRORLENGTH] = {};
  if (mciGetErrorStringW(error, text, MAXERRORLENGTH) && text[0]) return Narrow1252(text);
  return "The media device reported error " + std::to_string(error) + ".";
}

class TMciPlayer : public IMediaPlayer {
 public:
  TMciPlayer(TMciMedia& media, std::string name) : FMedia(media), FName(std::move(name)) {
    RegisterClasses();
    FWindow = CreateWindowExW(0, kNotifyClass, WideFrom1252(FName).c_str(), 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    if (FWindow) SetWindowLongPtrW(FWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }

  ~TMciPlayer() override {
    Close();
    RemovePanel();
    if (FWindow) {
      SetWindowLongPtrW(FWindow, GWLP_USERDATA, 0);
      DestroyWindow(FWindow);
    }
  }

  void Open(const std::string& path) override {
    Close();
    const std::wstring file = WideFromUtf8(path);
    MCI_OPEN_PARMSW open{};
    open.lpstrElementName = file.c_str();
    // No device type: the system chooses it from the file, except for the videos it has no
    // entry for.
    DWORD flags = MCI_OPEN_ELEMENT | MCI_WAIT;
    if (IsPhoneVideo(file)) {
      open.lpstrDeviceType = L"mpegvideo";
      flags |= MCI_OPEN_TYPE;
    }
    const MCIERROR error = mciSendCommandW(0, MCI_OPEN, flags, reinterpret_cast<DWORD_PTR>(&open));
    if (error) throw EMediaError(ErrorText(error));
    FDevice = open.wDeviceID;
    ++FSerial;
  }

  void Play() override {
    if (!FDevice) return;
    MCI_PLAY_PARMS play{};
    play.dwCallback = reinterpret_cast<DWORD_PTR>(FWindow);
    const MCIERROR error = mciSendCommandW(FDevice, MCI_PLAY, MCI_NOTIFY, reinterpret_cast<DWORD_PTR>(&play));
    if (error) {
      // A video that does not play shows nothing: its panel never covers the show.
      RemovePanel();
      throw EMediaError(ErrorText(error));
    }
    FPlayed = true;
    if (FPanel) ShowWindow(FPanel, SW_SHOWNA);
  }

  void Close() override {
    if (!FDevice) return;
    MCI_GENERIC_PARMS generic{};
    mciSendCommandW(FDevice, MCI_CLOSE, MCI_WAIT, reinterpret_cast<DWORD_PTR>(&generic));
    FDevice = 0;
    FPlayed = false;
    ++FSerial;
    // What the device posted up to its close (the aborted play among it) belongs to the closed
    // device: a device that names no device in its notifications would pass it off as the next.
    MSG msg;
    while (FWindow && PeekMessageW(&msg, FWindow, MM_MCINOTIFY, MM_MCINOTIFY, PM_REMOVE)) {
    }
    RemovePanel();
  }

  void Rewind() override {
    if (!FDevice) return;
    MCI_SEEK_PARMS seek{};
    mciSendCommandW(FDevice, MCI_SEEK, MCI_SEEK_TO_START | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&seek));
  }

  void SetVolume(int32_t value) override {
    if (!FDevice) return;
    MCI_DGV_SETAUDIO_PARMSW audio{};
    audio.dwItem = MCI_DGV_SETAUDIO_VOLUME;
    audio.dwValue = DWORD(value);
    mciSendCommandW(FDevice, MCI_SETAUDIO, MCI_DGV_SETAUDIO_ITEM | MCI_DGV_SETAUDIO_VALUE,
                    reinterpret_cast<DWORD_PTR>(&audio));
  }

  TRect DisplayRect() override {
    if (!FDevice) return {};
    MCI_DGV_RECT_PARMS where{};
    if (mciSendCommandW(FDevice, MCI_WHERE, MCI_DGV_WHERE_SOURCE | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&where)))
      return {};
    // The device's rectangles hold the width and height where a RECT holds the far corner.
    const RECT& r = where.rc;
    if (r.right <= 0 || r.bottom <= 0) return {};
    return TRect{r.left, r.top, r.left + r.right, r.top + r.bottom};
  }

  void SetDisplayRect(const TRect& rect) override {
    if (!FDevice) return;
    HWND main = FMedia.Windows().Main().Window().Handle();
    if (!main) return;
    const int32_t w = std::max(1, rect.Width()), h = std::max(1, rect.Height());
    if (FPanel && (!IsWindow(FPanel) || GetParent(FPanel) != main)) RemovePanel();
    if (!FPanel) {
      RegisterClasses();
      // Disabled: the panel takes no input of its own; the main window's picture stays under it.
      FPanel = CreateWindowExW(0, kPanelClass, L"", WS_CHILD | WS_DISABLED | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                               rect.Left, rect.Top, w, h, main, nullptr, GetModuleHandleW(nullptr), nullptr);
      if (!FPanel) return;
      SetWindowLongPtrW(FPanel, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
      FMedia.Windows().AddOwnChild(FPanel);
      // The main window's own drawing must not cover the video.
      SetWindowLongPtrW(main, GWL_STYLE, GetWindowLongPtrW(main, GWL_STYLE) | WS_CLIPCHILDREN);
    } else {
      SetWindowPos(FPanel, HWND_TOP, rect.Left, rect.Top, w, h, SWP_NOACTIVATE);
    }
    FPanelRect = TRect{rect.Left, rect.Top, rect.Left + w, rect.Top + h};
    MCI_DGV_WINDOW_PARMSW window{};
    window.hWnd = FPanel;
    if (mciSendCommandW(FDevice, MCI_WINDOW, MCI_DGV_WINDOW_HWND | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&window))) {
      // A device without pictures (sound) has nothing to show there.
      RemovePanel();
      return;
    }
    MCI_DGV_PUT_PARMS put{};
    put.rc = RECT{0, 0, w, h};
    mciSendCommandW(FDevice, MCI_PUT, MCI_DGV_PUT_DESTINATION | MCI_DGV_RECT | MCI_WAIT,
                    reinterpret_cast<DWORD_PTR>(&put));
    // The panel shows once the video plays (a panel placed before the play waits for it).
    if (FPlayed) ShowWindow(FPanel, SW_SHOWNA);
  }

  // The panel's WM_PAINT: a window given to a device is painted by asking the device for its
  // current frame; black where it cannot.
  void PaintPanel(HDC dc, const RECT& area) {
    MCI_DGV_UPDATE_PARMS update{};
    update.hDC = dc;
    GetClientRect(FPanel, &update.rc);
    if (FDevice && !mciSendCommandW(FDevice, MCI_UPDATE, MCI_DGV_UPDATE_HDC | MCI_DGV_UPDATE_PAINT | MCI_WAIT,
                                    reinterpret_cast<DWORD_PTR>(&update)))
      return;
    FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  }

  // From the window's MM_MCINOTIFY.
  void Notified(WPARAM flags, LPARAM device) {
    const auto from = MCIDEVICEID(device);
    // Some devices name no device (0) in their notifications.
    if (!FDevice || (from != 0 && from != FDevice)) return;
    const std::optional<TMediaStatus> status = StatusOf(flags);
    if (!status) return;
    // The handler runs from the loop, never inside a call of this or another player: a device
    // may pump messages while it works on a command.
    FMedia.Loop().Post([this, alive = std::weak_ptr<bool>(FAlive), serial = FSerial, s = *status] {
      if (alive.expired() || serial != FSerial) return;
      if (OnNotify) OnNotify(s);
    });
  }

 private:
  void RemovePanel() {
    if (!FPanel) return;
    HWND panel = FPanel;
    FPanel = nullptr;
    FMedia.Windows().RemoveOwnChild(panel);
    if (!IsWindow(panel)) return;
    SetWindowLongPtrW(panel, GWLP_USERDATA, 0);
    HWND parent = GetParent(panel);
    DestroyWindow(panel);
    // The main window's retained picture shows again where the video was.
    if (parent) {
      const RECT area{FPanelRect.Left, FPanelRect.Top, FPanelRect.Right, FPanelRect.Bottom};
      InvalidateRect(parent, &area, FALSE);
    }
  }

  TMciMedia& FMedia;
  std::string FName;
  HWND FWindow = nullptr;  // message-only: the devices' notifications come here
  HWND FPanel = nullptr;   // the display panel while a video is shown
  TRect FPanelRect;
  MCIDEVICEID FDevice = 0;
  bool FPlayed = false;  // a play of the open device has started
  // Changes with every open and close: a notification queued on the loop for an earlier device
  // is dropped.
  uint64_t FSerial = 0;
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

LRESULT CALLBACK NotifyProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == MM_MCINOTIFY) {
    if (auto* player = reinterpret_cast<TMciPlayer*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)))
      player->Notified(wParam, lParam);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK PanelProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* player = reinterpret_cast<TMciPlayer*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (player && msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (dc) player->PaintPanel(dc, ps.rcPaint);
    EndPaint(hwnd, &ps);
    return 0;
  }
  if (player && msg == WM_ERASEBKGND) return 1;  // WM_PAINT covers every pixel
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

std::unique_ptr<IMediaPlayer> TMciMedia::CreatePlayer(const std::string& name) {
  return std::make_unique<TMciPlayer>(*this, name);
}

}  // namespace saver
