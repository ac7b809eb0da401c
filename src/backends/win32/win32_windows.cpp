// Window services of the Windows back end (what they implement: win32_windows.h).
#include "backends/win32/win32_windows.h"

#include <algorithm>

#include "backends/win32/gdi_dib.h"
#include "backends/win32/windows_text.h"

namespace saver {

namespace {

constexpr wchar_t kFormClass[] = L"LumivaneSaverForm";
constexpr wchar_t kOwnerClass[] = L"LumivaneSaverOwner";
constexpr UINT_PTR kHostTimer = 1;
constexpr UINT kHostPollMs = 250;

// The owning TWin32Window travels as the last argument of CreateWindowExW and is stored in the
// window's user data at WM_NCCREATE. A message that comes earlier finds a null pointer there and
// gets the default handling, as does each message HandleMessage leaves unanswered.
LRESULT CALLBACK FormProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* window = reinterpret_cast<TWin32Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  LRESULT result = 0;
  if (window && window->HandleMessage(msg, wParam, lParam, result)) return result;
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// The local static makes the registration run once per process, however often this is called; the
// services' constructor and each Create call it, so the classes exist before a window needs them.
void RegisterClasses() {
  static const bool registered = [] {
    WNDCLASSEXW form{};
    form.cbSize = sizeof form;
    form.lpfnWndProc = FormProc;
    form.hInstance = GetModuleHandleW(nullptr);
    form.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    form.hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
    form.lpszClassName = kFormClass;
    RegisterClassExW(&form);
    WNDCLASSEXW owner{};
    owner.cbSize = sizeof owner;
    owner.lpfnWndProc = DefWindowProcW;
    owner.hInstance = GetModuleHandleW(nullptr);
    owner.hIcon = form.hIcon;
    owner.lpszClassName = kOwnerClass;
    RegisterClassExW(&owner);
    return true;
  }();
  (void)registered;
}

TRect ClientRectOf(HWND hwnd) {
  RECT r{};
  GetClientRect(hwnd, &r);
  return TRect{r.left, r.top, r.right, r.bottom};
}

}  // namespace

// ---- TWin32Window ----

TWin32Window::TWin32Window(TWin32WindowServices& services) : FServices(services) {
  // The services keep this raw pointer for IsOwnWindow. They must outlive the window, because the
  // destructor calls them again.
  FServices.Register(this);
}

TWin32Window::~TWin32Window() {
  Destroy();
  FServices.Unregister(this);
}

void TWin32Window::CanvasChanged(const TRect& rect) { Present(rect); }
void TWin32Window::CanvasRectsChanged(std::span<const TRect> rects) { Present(rects); }

// Builds a new window each time: one that exists is destroyed first, while the canvas stays as it
// is. Callers can therefore change the frame style by calling this again. FHwnd is set only when
// CreateWindowExW returns, so messages sent during creation reach HandleMessage while it is still
// null.
bool TWin32Window::Create(const std::wstring& title, const TRect& bounds, DWORD style, DWORD exStyle,
                          HWND parent) {
  Destroy();
  RegisterClasses();
  // Destroy does not reset this: after a preview's host has gone, IsChild still answers true until
  // the next Create.
  FChild = (style & WS_CHILD) != 0;
  // WS_VISIBLE is masked out so that nothing appears before Show, and a rectangle without area
  // still gives a window of 1 by 1.
  FHwnd = CreateWindowExW(exStyle, kFormClass, title.c_str(), style & ~WS_VISIBLE, bounds.Left, bounds.Top,
                          std::max(1, bounds.Width()), std::max(1, bounds.Height()), parent, nullptr,
                          GetModuleHandleW(nullptr), this);
  if (!FHwnd) return false;
  // Windows does not tell a child that its parent was resized, so a child polls its host four
  // times a second. The timer ends with the window.
  if (FChild) SetTimer(FHwnd, kHostTimer, kHostPollMs, nullptr);
  return true;
}

// DestroyWindow sends WM_DESTROY before it returns. FDestroying marks that message as our own
// doing; without it HandleMessage would report the host as gone.
void TWin32Window::Destroy() {
  if (!FHwnd) return;
  FDestroying = true;
  DestroyWindow(FHwnd);
  FDestroying = false;
  FHwnd = nullptr;
  FShown = false;
}

void TWin32Window::Show(bool activate) {
  if (!FHwnd) return;
  // Set before PresentAll, since Present draws nothing while this is false.
  FShown = true;
  ShowWindow(FHwnd, activate ? SW_SHOW : SW_SHOWNOACTIVATE);
  if (activate && !FChild) SetForegroundWindow(FHwnd);
  PresentAll();
}

void TWin32Window::Hide() {
  if (!FHwnd) return;
  // From here canvas changes are no longer drawn; the next Show presents the whole canvas and so
  // catches up.
  FShown = false;
  ShowWindow(FHwnd, SW_HIDE);
}

void TWin32Window::SetTitle(const std::wstring& title) {
  if (FHwnd) SetWindowTextW(FHwnd, title.c_str());
}

void TWin32Window::Move(const TRect& bounds) {
  // A child is placed by FollowHost alone, so a move asked for from outside is ignored.
  if (FHwnd && !FChild)
    SetWindowPos(FHwnd, nullptr, bounds.Left, bounds.Top, std::max(1, bounds.Width()),
                 std::max(1, bounds.Height()), SWP_NOZORDER | SWP_NOACTIVATE);
}

void TWin32Window::PresentAll() { Present(FCanvas.BoundsRect()); }

// The device context is fetched at the first rectangle that has a part inside the canvas and is
// shared by the rest. With a canvas of 800 by 600, a rectangle from 790 to 820 across is cut to
// 790 to 800, and one starting at 800 is skipped. If nothing remains, no context is taken and
// FPresents stays as it was; otherwise it grows by one per call, not per rectangle.
void TWin32Window::Present(std::span<const TRect> rects) {
  if (!FHwnd || !FShown) return;
  const TRect bounds = FCanvas.BoundsRect();
  HDC dc = nullptr;
  for (const TRect& r : rects) {
    const TRect rect = IntersectRect(r, bounds);
    if (rect.IsEmpty()) continue;
    if (!dc && !(dc = GetDC(FHwnd))) return;
    Paint(dc, RECT{rect.Left, rect.Top, rect.Right, rect.Bottom});
  }
  if (!dc) return;
  ReleaseDC(FHwnd, dc);
  ++FPresents;
}

// Serves both WM_PAINT and Present. Without a canvas the area gets the plain colour; with a canvas
// of the client's size only the area is copied, pixel for pixel; with any other size the whole
// canvas is stretched over the client area.
void TWin32Window::Paint(HDC dc, const RECT& area) {
  const TRect client = ClientRectOf(FHwnd);
  if (FCanvas.Empty()) {
    HBRUSH brush = CreateSolidBrush(RGB(RedComponent(FColor), GreenComponent(FColor), BlueComponent(FColor)));
    FillRect(dc, &area, brush);
    // A brush is made for each such paint, so it must be freed here or GDI handles would pile up.
    DeleteObject(brush);
    return;
  }
  const BITMAPINFO info = TopDownDibInfo(FCanvas.Width(), FCanvas.Height());
  if (client.Width() == FCanvas.Width() && client.Height() == FCanvas.Height()) {
    // Keeps the source rectangle inside the canvas's memory.
    const TRect r = IntersectRect(TRect{area.left, area.top, area.right, area.bottom}, FCanvas.BoundsRect());
    if (r.IsEmpty()) return;
    // The top-down source counts its rows from the top.
    StretchDIBits(dc, r.Left, r.Top, r.Width(), r.Height(), r.Left, r.Top, r.Width(), r.Height(),
                  FCanvas.Bits(), &info, DIB_RGB_COLORS, SRCCOPY);
    return;
  }
  // The host changed its window's size after the frames were laid out: show them scaled.
  SetStretchBltMode(dc, HALFTONE);
  // Windows asks for the brush origin to be set again after HALFTONE is chosen, or the brush
  // pattern may be misaligned.
  SetBrushOrgEx(dc, 0, 0, nullptr);
  // `area` is not used here: a part scaled by itself could be rounded differently from its
  // neighbours and leave seams.
  StretchDIBits(dc, 0, 0, client.Width(), client.Height(), 0, 0, FCanvas.Width(), FCanvas.Height(),
                FCanvas.Bits(), &info, DIB_RGB_COLORS, SRCCOPY);
}

// Runs on the timer of a child window. Only the window takes the host's new size; the canvas keeps
// its own, which is what sends Paint to its stretching branch.
void TWin32Window::FollowHost() {
  HWND host = GetParent(FHwnd);
  if (!host || !IsWindow(host)) return;
  const TRect hostClient = ClientRectOf(host);
  const TRect own = ClientRectOf(FHwnd);
  if (hostClient.Width() != own.Width() || hostClient.Height() != own.Height()) {
    SetWindowPos(FHwnd, nullptr, 0, 0, std::max(1, hostClient.Width()), std::max(1, hostClient.Height()),
                 SWP_NOZORDER | SWP_NOACTIVATE);
    // A new size changes the scale of the whole picture, so the entire client area is repainted,
    // not just the part newly uncovered.
    InvalidateRect(FHwnd, nullptr, FALSE);
  }
}

// Returning false hands the message to DefWindowProcW, and `result` then has no meaning. OnMessage
// comes first and can take over any message, including those handled below.
bool TWin32Window::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (OnMessage && OnMessage(msg, wParam, lParam, result)) return true;
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // BeginPaint also marks the area as painted; without it Windows would keep sending WM_PAINT.
      HDC dc = BeginPaint(FHwnd, &ps);
      if (dc) Paint(dc, ps.rcPaint);
      EndPaint(FHwnd, &ps);
      result = 0;
      return true;
    }
    case WM_ERASEBKGND:
      result = 1;  // WM_PAINT covers every pixel
      return true;
    case WM_MOUSEACTIVATE:
      // Not every system's default handling keeps a click from activating a window of this
      // style (Wine's does not): answered here.
      if (!(GetWindowLongPtrW(FHwnd, GWL_EXSTYLE) & WS_EX_NOACTIVATE)) return false;
      // Refuses the activation but still lets the click through as a mouse message.
      result = MA_NOACTIVATE;
      return true;
    case WM_CLOSE:
      // Answered here because the default handling would destroy the window at once. The services
      // decide what a close means for this window.
      FServices.WindowClosing(*this);
      result = 0;
      return true;
    case WM_SYSCOMMAND: {
      bool swallowed = false;
      FServices.SystemCommand(*this, wParam, swallowed);
      // A command that was not swallowed goes on to the default handling, which carries out
      // moving, minimising and closing.
      if (!swallowed) return false;
      result = 0;
      return true;
    }
    case WM_TIMER:
      if (wParam != kHostTimer) return false;
      FollowHost();
      result = 0;
      return true;
    case WM_DESTROY:
      // A child goes with its parent: when we did not ask for it, the host has gone.
      if (!FDestroying) {
        // Cleared before the report, so that a handler calling Destroy, Show or Hide finds no
        // window and does nothing with the dead handle.
        FHwnd = nullptr;
        FShown = false;
        FServices.HostGone(*this);
      }
      return false;
    default:
      return false;
  }
}

// ---- TWin32Form ----

TWin32Form::TWin32Form(TWin32WindowServices& services, const TRect& bounds) : FWindow(services), FBounds(bounds) {
  // Never activated, not even by a click on it: a click on the full-screen form would activate
  // that form again and raise it over this one (both are topmost), burying the presentation's
  // panel; and the keyboard stays with the full-screen form.
  FWindow.Create(L"", bounds, WS_POPUP, WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, services.Owner());
}

void TWin32Form::SetCaption(const std::string& caption) { FWindow.SetTitle(WideFrom1252(caption)); }

// The bounds are recorded even when there is no window to move.
void TWin32Form::SetBounds(const TRect& bounds) {
  FBounds = bounds;
  FWindow.Move(bounds);
}

// ---- TWin32MainWindow ----

TWin32MainWindow::TWin32MainWindow(TWin32WindowServices& services)
    : FServices(services), FWindow(services), FBounds(services.ScreenRect()) {}

void TWin32MainWindow::SetCaption(const std::string& caption) {
  // Kept as well as set, because each shape creates a new window and gives it this caption.
  FCaption = WideFrom1252(caption);
  FWindow.SetTitle(FCaption);
}

void TWin32MainWindow::SetBounds(const TRect& bounds) {
  if (FWindow.IsChild()) return;  // a preview follows its host
  FBounds = bounds;
  FWindow.Move(bounds);
}

// Without a window, one is made with an ordinary frame at FBounds. This is also the way on after
// ShapePreview refused a handle, as that leaves FShape unchanged. A preview is shown without being
// activated, so the host's dialog keeps the focus.
void TWin32MainWindow::Show() {
  if (!FWindow.Exists()) {
    // A preview whose host has gone has nowhere to draw; a minimised form is never shown.
    if (FShape == TWindowShape::Minimized || FShape == TWindowShape::Preview) return;
    FWindow.Create(FCaption, FBounds, WS_OVERLAPPEDWINDOW, 0, FServices.Owner());
  }
  FWindow.Show(FShape != TWindowShape::Preview);
}

// Replaces the window with a hidden one; Show has to follow. `maximize` takes the primary
// monitor's rectangle, otherwise the bounds set earlier are used.
void TWin32MainWindow::ShapeFullScreen(bool maximize, bool borderless, bool onTop) {
  FShape = TWindowShape::FullScreen;
  if (maximize) FBounds = FServices.ScreenRect();
  const DWORD style = borderless ? WS_POPUP : WS_OVERLAPPEDWINDOW;
  const DWORD exStyle = onTop ? WS_EX_TOPMOST : 0;
  FWindow.Create(FCaption, FBounds, style, exStyle, FServices.Owner());
}

// The asked width and height count only when the handle is no window; a real host's client area
// decides the size itself.
bool TWin32MainWindow::ShapePreview(uint64_t parentHandle, int32_t width, int32_t height) {
  HWND host = reinterpret_cast<HWND>(static_cast<uintptr_t>(parentHandle));
  if (parentHandle == 0 || !IsWindow(host)) {
    // Not re-parented: the form stays a window of its own, at the preview's size.
    FBounds = CentredRect(FServices.ScreenRect(), width, height);
    return false;
  }
  // A disabled child: clicks and keys go to the host's dialog. It fills the host's client area
  // and follows it (the picture is laid out for the size it has now).
  const TRect client = ClientRectOf(host);
  FBounds = TRect{0, 0, std::max(1, client.Width()), std::max(1, client.Height())};
  // FShape changes only after the child exists, so a failed creation does not leave the form
  // marked as a preview.
  if (!FWindow.Create(FCaption, FBounds, WS_CHILD | WS_DISABLED | WS_CLIPSIBLINGS, 0, host)) return false;
  FShape = TWindowShape::Preview;
  return true;
}

namespace {

// The configuration shape's frame. The panel's controls are children: the form's own painting
// leaves them alone.
constexpr DWORD kDialogStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_DLGFRAME | WS_CLIPCHILDREN;
constexpr DWORD kDialogExStyle = WS_EX_DLGMODALFRAME;

}  // namespace

// The size given is the client area's. AdjustWindowRectEx grows the rectangle outwards, making
// left and top negative, so the outer size is a difference: with borders of 3 and a caption of 23,
// a client area of 400 by 300 becomes -3, -26, 403, 303, a window of 406 by 329.
void TWin32MainWindow::ShapeDialog(int32_t width, int32_t height) {
  FShape = TWindowShape::ConfigDialog;
  RECT frame{0, 0, width, height};
  AdjustWindowRectEx(&frame, kDialogStyle, FALSE, kDialogExStyle);
  FBounds = CentredRect(FServices.ScreenRect(), frame.right - frame.left, frame.bottom - frame.top);
  FWindow.Create(FCaption, FBounds, kDialogStyle, kDialogExStyle, FServices.Owner());
}

// Resizes the existing window instead of creating it anew, since the panel's controls are its
// children and would be destroyed with it.
void TWin32MainWindow::SetDialogClientSize(int32_t width, int32_t height) {
  if (FShape != TWindowShape::ConfigDialog) return;
  RECT frame{0, 0, width, height};
  AdjustWindowRectEx(&frame, kDialogStyle, FALSE, kDialogExStyle);
  FBounds = CentredRect(FServices.ScreenRect(), frame.right - frame.left, frame.bottom - frame.top);
  FWindow.Move(FBounds);
}

void TWin32MainWindow::Minimize() {
  FShape = TWindowShape::Minimized;
  // Without a window only the shape is recorded, and Show then declines to create one.
  if (FWindow.Exists()) ShowWindow(FWindow.Handle(), SW_MINIMIZE);
}

void TWin32MainWindow::Close() {
  // A close handler may itself lead back to Close; the flag ends that second call at once.
  if (FClosing) return;
  FClosing = true;
  // The window is hidden, not destroyed, so its handle stays valid while the close handler runs.
  FWindow.Hide();
  RunCloseHandlerOnce();
  FClosing = false;
}

// ---- TWin32WindowServices ----

TWin32WindowServices::TWin32WindowServices(TWin32Events& events) : FEvents(events), FMain(*this) {
  // FMain is built before this body runs. Its window registers itself in FWindows, which works
  // because FWindows is declared ahead of FMain; for the same reason the list still exists when
  // FMain unregisters. FOwner is still null at that time, so FMain must not create its window in
  // its constructor.
  RegisterClasses();
  FOwner = CreateWindowExW(WS_EX_TOOLWINDOW, kOwnerClass, L"Screen Saver", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
  FEvents.IsOwnWindow = [this](HWND hwnd) { return IsOwnWindow(hwnd); };
  // Asked anew at each call, so the answer follows the main window from full screen to preview.
  FEvents.InputWanted = [this] { return !FMain.Window().IsChild(); };
}

TWin32WindowServices::~TWin32WindowServices() {
  // Both functions hold `this`, and the events object may be used after the services are gone.
  FEvents.IsOwnWindow = nullptr;
  FEvents.InputWanted = nullptr;
  // Must come before the owner goes: Windows destroys owned windows along with their owner, and
  // the main window would take that for the loss of its host.
  FMain.Window().Destroy();
  if (FOwner) DestroyWindow(FOwner);
}

void TWin32WindowServices::SetApplicationTitle(const std::string& title) {
  if (FOwner) SetWindowTextW(FOwner, WideFrom1252(title).c_str());
}

TRect TWin32WindowServices::ScreenRect() {
  // These metrics describe the primary monitor, whose top left corner is the origin of the
  // desktop.
  return TRect{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

namespace {

// `data` is the address of the list in Monitors. A monitor whose details cannot be read is left
// out, and TRUE keeps the enumeration going.
BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
  auto& list = *reinterpret_cast<std::vector<std::pair<bool, TRect>>*>(data);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (GetMonitorInfoW(monitor, &info)) {
    const RECT& r = info.rcMonitor;
    list.emplace_back((info.dwFlags & MONITORINFOF_PRIMARY) != 0, TRect{r.left, r.top, r.right, r.bottom});
  }
  return TRUE;
}

}  // namespace

std::vector<TRect> TWin32WindowServices::Monitors() {
  // The flag beside each rectangle marks the primary monitor and is dropped after the sorting.
  std::vector<std::pair<bool, TRect>> found;
  EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&found));
  // The primary monitor first, the others in the system's order.
  std::stable_partition(found.begin(), found.end(), [](const auto& m) { return m.first; });
  std::vector<TRect> monitors;
  for (const auto& m : found) monitors.push_back(m.second);
  // Callers can rely on at least one entry, even when the enumeration yields nothing.
  if (monitors.empty()) monitors.push_back(ScreenRect());
  return monitors;
}

TPoint TWin32WindowServices::CursorPos() {
  POINT p{};
  GetCursorPos(&p);
  return TPoint{int32_t(p.x), int32_t(p.y)};
}

void TWin32WindowServices::ShowCursor(bool show) {
  // Counts this object's own calls. The system's counter works the same way: the cursor shows
  // while it is zero or more, so two hides need two shows.
  FCursorCount += show ? 1 : -1;
  ::ShowCursor(show ? TRUE : FALSE);
}

void TWin32WindowServices::SetScreenSaverRunning(bool running) {
  BOOL previous = FALSE;
  SystemParametersInfoW(SPI_SETSCREENSAVERRUNNING, running ? TRUE : FALSE, &previous, 0);
}

// The form comes back hidden and refers to these services, so it must be destroyed before them.
std::unique_ptr<IForm> TWin32WindowServices::CreateForm(const TRect& bounds) {
  return std::make_unique<TWin32Form>(*this, bounds);
}

// Takes the first top-level window with this title, whatever its class. True means that a window
// was found, not that its state changed.
bool TWin32WindowServices::EnableWindowTitled(const std::string& title, bool enable) {
  HWND window = FindWindowW(nullptr, WideFrom1252(title).c_str());
  if (!window) return false;
  EnableWindow(window, enable ? TRUE : FALSE);
  if (enable) SetForegroundWindow(window);
  return true;
}

void TWin32WindowServices::Register(TWin32Window* window) { FWindows.push_back(window); }

void TWin32WindowServices::Unregister(TWin32Window* window) {
  FWindows.erase(std::remove(FWindows.begin(), FWindows.end(), window), FWindows.end());
}

bool TWin32WindowServices::IsOwnWindow(HWND hwnd) const {
  // A registered window that is not yet created has a null handle, so a null argument would match
  // it.
  if (!hwnd) return false;
  if (hwnd == FOwner) return true;
  if (std::any_of(FWindows.begin(), FWindows.end(), [hwnd](const TWin32Window* w) { return w->Handle() == hwnd; }))
    return true;
  // A device may put a window of its own inside the panel it draws in.
  return std::any_of(FOwnChildren.begin(), FOwnChildren.end(),
                     [hwnd](HWND child) { return child == hwnd || ::IsChild(child, hwnd); });
}

void TWin32WindowServices::AddOwnChild(HWND hwnd) {
  // Listed once however often it is added, so a single removal is enough.
  if (hwnd && std::find(FOwnChildren.begin(), FOwnChildren.end(), hwnd) == FOwnChildren.end())
    FOwnChildren.push_back(hwnd);
}

// Windows may reuse the handle of a destroyed window, so an entry left behind could make a foreign
// window count as our own.
void TWin32WindowServices::RemoveOwnChild(HWND hwnd) {
  FOwnChildren.erase(std::remove(FOwnChildren.begin(), FOwnChildren.end(), hwnd), FOwnChildren.end());
}

void TWin32WindowServices::WindowClosing(TWin32Window& window) {
  // The main form closes as the system's close would close it; the second monitor's form has no
  // close of its own.
  if (&window == &FMain.Window()) FMain.Close();
}

void TWin32WindowServices::HostGone(TWin32Window& window) {
  if (&window == &FMain.Window() && OnHostGone) OnHostGone();
}

void TWin32WindowServices::SystemCommand(TWin32Window& window, WPARAM command, bool& swallowed) {
  // For another window, or without a handler, this gives false and the system carries out the
  // command.
  swallowed = &window == &FMain.Window() && FMain.OnSystemCommand && FMain.OnSystemCommand(uint32_t(command));
}

}  // namespace saver
