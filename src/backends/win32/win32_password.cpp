/*
 * Reads the user's password setting from the registry and hands the check and the change to
 * functions looked up at run time in two system libraries. Each call loads its library, calls the
 * function and frees the library again, so nothing is kept between calls.
 */
#include "backends/win32/win32_password.h"

#include "backends/win32/windows_api.h"

#include "backends/win32/win32_system.h"
#include "backends/win32/windows_text.h"

namespace saver {

namespace {

HMODULE LoadSystemLibrary(const char* name) {
  return LoadLibraryW(WideFromUtf8(SystemFolder() + name).c_str());
}

// Null when the library has no such function. Nothing checks TFunction against the real signature,
// so the caller must give the right one.
template <typename TFunction>
TFunction Export(HMODULE library, const char* name) {
  return reinterpret_cast<TFunction>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

}  // namespace

bool TWin32PasswordServices::PasswordEnabled() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
    return false;
  // `size` goes in as the room in `value` and comes back as the bytes stored.
  DWORD type = 0, value = 0, size = sizeof value;
  const LONG status =
      RegQueryValueExW(key, L"ScreenSaveUsePassword", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(key);
  // A value of another type counts as 0.
  return status == ERROR_SUCCESS && type == REG_DWORD && size == sizeof value && value != 0;
}

bool TWin32PasswordServices::VerifyPassword() {
  HWND foreground = GetForegroundWindow();
  HMODULE library = LoadSystemLibrary("PASSWORD.CPL");
  if (!library) return true;
  bool verified = true;
  using TVerify = BOOL(WINAPI*)(HWND);
  if (auto verify = Export<TVerify>(library, "VerifyScreenSavePwd")) verified = verify(foreground) != FALSE;
  // Only after the call: the function's code is unmapped with the library.
  FreeLibrary(library);
  return verified;
}

void TWin32PasswordServices::ChangePassword(uint64_t parentHandle) {
  HMODULE library = LoadSystemLibrary("MPR.DLL");
  if (!library) return;
  using TChange = DWORD(WINAPI*)(LPCSTR, HWND, DWORD, LPVOID);
  if (auto change = Export<TChange>(library, "PwdChangePasswordA"))
    change("SCRSAVE", reinterpret_cast<HWND>(static_cast<uintptr_t>(parentHandle)), 0, nullptr);
  FreeLibrary(library);
}

}  // namespace saver
