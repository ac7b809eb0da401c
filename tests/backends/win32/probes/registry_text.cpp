// Prints a text value of the current user's registry as UTF-8, whatever the console's code page:
// registry_text.exe KEY NAME (KEY below HKEY_CURRENT_USER). Exits 1 when there is no such text.
#include "backends/win32/windows_api.h"
#include <shellapi.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>

#include "backends/win32/windows_text.h"

int main() {
  int count = 0;
  LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!args || count < 3) return 2;
  wchar_t text[4096] = {};
  DWORD size = sizeof text - sizeof(wchar_t);
  const LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, args[1], args[2], RRF_RT_REG_SZ, nullptr, text, &size);
  LocalFree(args);
  if (status != ERROR_SUCCESS) return 1;
  _setmode(_fileno(stdout), _O_BINARY);
  std::fputs(saver::Utf8FromWide(text).c_str(), stdout);
  std::fflush(stdout);
  return 0;
}
