// Dialogs of the Windows back end (what they implement: win32_dialogs.h).
#include "backends/win32/win32_dialogs.h"

#include "backends/win32/windows_api.h"
#include <commctrl.h>

#include <optional>

#include "backends/win32/gdi_dib.h"
#include "backends/win32/win32_windows.h"
#include "backends/win32/windows_text.h"

namespace saver {

namespace {

// Window class name, shared by the registration and the creation in ShowExitBanner.
constexpr wchar_t kBannerClass[] = L"LumivaneExitBanner";

// What the banner's window procedure works with.
struct TBanner {
  // Borrowed from the caller of ShowExitBanner, which destroys the window before it returns, so
  // the pointer holds for as long as the window can paint.
  const TBitmap32* Picture = nullptr;
  bool Linked = false;
  // In client coordinates, the same ones the mouse messages and the tooltip use.
  RECT Glyph{};
  bool PressedOnPicture = false;
  bool PressedOnGlyph = false;
  // Whether the cursor is over the glyph during a press that began there. The glyph is drawn
  // pushed only while this and PressedOnGlyph both hold.
  bool GlyphHot = false;
  // Empty while the banner is up; the first value set ends the modal loop in ShowExitBanner.
  std::optional<bool> Answer;  // true: the picture was clicked
};

// The right and bottom edges are outside: a glyph from 371 to 392 takes x 371 to 391.
bool Inside(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

void PaintBanner(HWND hwnd, HDC dc, const TBanner& banner) {
  const TBitmap32& picture = *banner.Picture;
  const BITMAPINFO info = TopDownDibInfo(picture.Width(), picture.Height());
  // The picture goes first and covers the whole client area, so the glyph must be drawn after it.
  StretchDIBits(dc, 0, 0, picture.Width(), picture.Height(), 0, 0, picture.Width(), picture.Height(),
                picture.Bits(), &info, DIB_RGB_COLORS, SRCCOPY);
  // A push button's face with a cross of our own: the system's caption glyphs come from a
  // symbol font that not every system has.
  RECT glyph = banner.Glyph;
  const bool pushed = banner.PressedOnGlyph && banner.GlyphHot;
  DrawFrameControl(dc, &glyph, DFC_BUTTON, DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0));
  HPEN pen = CreatePen(PS_SOLID, 2, GetSysColor(COLOR_BTNTEXT));
  HGDIOBJ old = SelectObject(dc, pen);
  // A pushed face moves its cross one pixel right and down. For a 21-pixel glyph at 0 the cross
  // spans 6 to 14, and 7 to 15 when pushed.
  const int inset = 6, shift = pushed ? 1 : 0;
  const int left = glyph.left + inset + shift, top = glyph.top + inset + shift;
  const int right = glyph.right - inset + shift - 1, bottom = glyph.bottom - inset + shift - 1;
  MoveToEx(dc, left, top, nullptr);
  LineTo(dc, right, bottom);
  MoveToEx(dc, right, top, nullptr);
  LineTo(dc, left, bottom);
  // The pen has to be out of the device context before it can be deleted.
  SelectObject(dc, old);
  DeleteObject(pen);
}

// Turns mouse and close messages into the state in TBanner. It never destroys the window: it only
// records the answer, and the loop in ShowExitBanner sees it once the dispatch returns.
LRESULT CALLBACK BannerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The TBanner pointer given to CreateWindowExW arrives here and is kept in the window's user
  // data. Messages that come before it find a null pointer and get the default handling.
  if (msg == WM_NCCREATE)
    SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
  auto* banner = reinterpret_cast<TBanner*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!banner) return DefWindowProcW(hwnd, msg, wParam, lParam);
  // Signed, because with the mouse captured the cursor can be left of or above the window: 0xFFFF
  // must read as -1, not 65535.
  const int x = short(LOWORD(lParam)), y = short(HIWORD(lParam));
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      if (dc) PaintBanner(hwnd, dc, *banner);
      EndPaint(hwnd, &ps);
      return 0;
    }
    // Reports the background as erased. The picture repaints every pixel, so erasing first would
    // only flicker.
    case WM_ERASEBKGND:
      return 1;
    case WM_SETCURSOR:
      // Here lParam holds a hit-test code and not a position, so the cursor's place is asked for
      // separately. Returning TRUE keeps the class cursor from replacing the one set.
      if (LOWORD(lParam) == HTCLIENT) {
        POINT p;
        GetCursorPos(&p);
        ScreenToClient(hwnd, &p);
        const bool hand = banner->Linked && !Inside(banner->Glyph, p.x, p.y);
        SetCursor(LoadCursorW(nullptr, hand ? IDC_HAND : IDC_ARROW));
        return TRUE;
      }
      break;
    case WM_LBUTTONDOWN:
      // With the capture the release arrives even when it happens outside the window, so the
      // pressed state is always cleared by it.
      SetCapture(hwnd);
      banner->PressedOnGlyph = Inside(banner->Glyph, x, y);
      banner->PressedOnPicture = !banner->PressedOnGlyph;
      banner->GlyphHot = banner->PressedOnGlyph;
      InvalidateRect(hwnd, &banner->Glyph, FALSE);
      return 0;
    case WM_MOUSEMOVE:
      // Repaints only when the cursor crosses the glyph's edge during a press: dragged off, the
      // glyph comes up; dragged back, it goes down again.
      if (banner->PressedOnGlyph && banner->GlyphHot != Inside(banner->Glyph, x, y)) {
        banner->GlyphHot = !banner->GlyphHot;
        InvalidateRect(hwnd, &banner->Glyph, FALSE);
      }
      return 0;
    case WM_LBUTTONUP: {
      ReleaseCapture();
      // A click is a press and a release on the same control.
      RECT client;
      GetClientRect(hwnd, &client);
      const bool onGlyph = Inside(banner->Glyph, x, y);
      // A press on the picture released on the glyph, or the other way round, leaves the answer
      // empty and the banner stays up.
      if (onGlyph && banner->PressedOnGlyph) banner->Answer = false;
      else if (Inside(client, x, y) && !onGlyph && banner->PressedOnPicture) banner->Answer = true;
      banner->PressedOnGlyph = banner->PressedOnPicture = false;
      InvalidateRect(hwnd, &banner->Glyph, FALSE);
      return 0;
    }
    case WM_CLOSE:
      // Closing, as by Alt+F4, counts as no click on the picture. The default handling would
      // destroy the window here; ShowExitBanner does that itself after its loop.
      banner->Answer = false;
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

UINT IconStyle(TMessageIcon icon) {
  switch (icon) {
    case TMessageIcon::Information:
      return MB_ICONINFORMATION;
    case TMessageIcon::Warning:
      return MB_ICONWARNING;
    case TMessageIcon::Error:
      return MB_ICONERROR;
    case TMessageIcon::None:
      break;
  }
  return 0;
}

}  // namespace

void TWin32Dialogs::MessageBox(const std::string& text, const std::string& caption, TMessageIcon icon) {
  MessageBoxW(nullptr, WideFrom1252(text).c_str(), WideFrom1252(caption).c_str(),
              MB_OK | MB_SETFOREGROUND | MB_TOPMOST | IconStyle(icon));
}

// Returns true only when the picture was clicked. An empty picture, a failed registration or
// window creation, a close and a quit all give false.
bool TWin32Dialogs::ShowExitBanner(const TBitmap32& picture, bool linked) {
  if (picture.Empty()) return false;
  // Runs once in the process, and its result is kept: after a failure later calls return false
  // without trying again.
  static const bool registered = [] {
    WNDCLASSEXW banner{};
    banner.cbSize = sizeof banner;
    banner.lpfnWndProc = BannerProc;
    banner.hInstance = GetModuleHandleW(nullptr);
    banner.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    banner.lpszClassName = kBannerClass;
    return RegisterClassExW(&banner) != 0;
  }();
  if (!registered) return false;
  const int32_t w = picture.Width(), h = picture.Height();
  const TRect place = CentredRect(FWindows.ScreenRect(), w, h);
  TBanner banner;
  banner.Picture = &picture;
  banner.Linked = linked;
  // For a picture 400 pixels wide the glyph starts at 400 - 8 - 21 = 371 and ends at 392, 8 pixels
  // short of the right edge.
  const LONG glyphLeft = w - kCloseGlyphMargin - kCloseGlyphSize;
  banner.Glyph = RECT{glyphLeft, kCloseGlyphMargin, glyphLeft + kCloseGlyphSize, kCloseGlyphMargin + kCloseGlyphSize};
  HWND hwnd = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kBannerClass, L"Exit Banner", WS_POPUP, place.Left,
                              place.Top, w, h,
                              FWindows.Owner(), nullptr, GetModuleHandleW(nullptr), &banner);
  if (!hwnd) return false;

  // The glyph's hint.
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  HWND tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd, nullptr, GetModuleHandleW(nullptr),
                             nullptr);
  // The hint is optional; without the tooltip window the banner works the same.
  if (tip) {
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    // The tooltip subclasses the banner and watches its mouse messages itself, so BannerProc has
    // nothing to relay.
    tool.uFlags = TTF_SUBCLASS;
    tool.hwnd = hwnd;
    tool.rect = banner.Glyph;
    wchar_t hint[] = L"Close";
    tool.lpszText = hint;
    SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }

  ShowWindow(hwnd, SW_SHOW);
  SetForegroundWindow(hwnd);
  UpdateWindow(hwnd);
  MSG msg;
  // Takes messages for every window of the thread, so the others stay alive while the banner
  // waits. The answer is set inside DispatchMessageW.
  while (!banner.Answer) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) {
      PostQuitMessage(int(msg.wParam));  // leave the quit for the program's loop
      break;
    }
    if (got < 0) break;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  // The window must go while `banner` still exists, since its procedure keeps a pointer to it. The
  // tooltip is owned by the window and goes with it.
  DestroyWindow(hwnd);
  return banner.Answer.value_or(false);
}

}  // namespace saver
