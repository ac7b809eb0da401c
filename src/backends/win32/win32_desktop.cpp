#include "backends/win32/win32_desktop.h"

#include "backends/win32/windows_api.h"
#include <shlobj.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include "backends/win32/gdi_dib.h"
#include "backends/win32/windows_text.h"

namespace saver {

bool TWin32Desktop::CaptureDesktop(const TRect& rect, TBitmap32& into) {
  if (rect.IsEmpty()) return false;
  const int32_t w = rect.Width(), h = rect.Height();
  TDibSection dib(w, h);
  if (!dib.Valid()) return false;
  HDC screen = GetDC(nullptr);
  if (!screen) return false;
  // CAPTUREBLT takes layered windows too: the desktop as the user sees it.
  const bool ok = BitBlt(dib.Dc(), 0, 0, w, h, screen, rect.Left, rect.Top, SRCCOPY | CAPTUREBLT) != FALSE;
  ReleaseDC(nullptr, screen);
  if (!ok) return false;
  into.SetSize(w, h);
  std::memcpy(into.Bits(), dib.Pixels(), size_t(w) * size_t(h) * 4);
  into.ResetAlpha(255);
  return true;
}

std::string TWin32Desktop::WallpaperFile() {
  // The user's own application data: an ordinary user may not write into the Windows folder.
  wchar_t folder[MAX_PATH + 1] = {};
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, folder)))
    throw std::runtime_error("the application data folder is unknown");
  const std::wstring ours = std::wstring(folder) + L"\\Lumivane";
  if (!CreateDirectoryW(ours.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
    throw std::runtime_error("the folder " + Utf8FromWide(ours) + " cannot be made");
  return Utf8FromWide(ours + L"\\Screen Saver Wallpaper.bmp");
}

void TWin32Desktop::ApplyWallpaper(const std::string& file, bool stretched) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    throw std::runtime_error("the desktop's settings cannot be written");
  const std::wstring path = WideFromUtf8(file);
  const std::pair<const wchar_t*, std::wstring> values[] = {
      {L"Wallpaper", path},
      {L"TileWallpaper", L"0"},
      {L"WallpaperStyle", stretched ? L"2" : L"0"},
      {L"WallpaperOriginX", L"0"},
      {L"WallpaperOriginY", L"0"},
  };
  LONG result = ERROR_SUCCESS;
  for (const auto& [name, value] : values) {
    result = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                            DWORD((value.size() + 1) * sizeof(wchar_t)));
    if (result != ERROR_SUCCESS) break;
  }
  RegCloseKey(key);
  if (result != ERROR_SUCCESS) throw std::runtime_error("the desktop's settings cannot be written");
  // The file is named again: without a name, today's systems go back to their default picture
  // instead of reading the values just written.
  SystemParametersInfoW(SPI_SETDESKWALLPAPER, 0, const_cast<wchar_t*>(path.c_str()), SPIF_SENDCHANGE);
}

}  // namespace saver
