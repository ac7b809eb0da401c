/*
 * Opens an address in the user's browser in one of two ways, chosen by the Windows version. The
 * direct way finds a browser program, builds a quoted command line and blocks until that process
 * ends; the other hands the address to the shell.
 */
#include "backends/win32/win32_shell.h"

#include "backends/win32/windows_api.h"
#include <shellapi.h>

#include "backends/win32/win32_system.h"
#include "backends/win32/windows_text.h"

namespace saver {

namespace {

// "ProgramFilesDir" of the local machine, with a separator at its end; empty when missing.
std::wstring ProgramFilesFolder() {
  wchar_t buffer[MAX_PATH] = {};
  // One character is held back, so the zeroed buffer stays terminated whatever is stored.
  DWORD size = sizeof buffer - sizeof(wchar_t);
  if (RegGetValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion", L"ProgramFilesDir",
                   RRF_RT_REG_SZ, nullptr, buffer, &size) != ERROR_SUCCESS)
    return {};
  std::wstring folder(buffer);
  if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
  return folder;
}

void StartBrowserAndWait(const std::string& address) {
  std::wstring program = ProgramFilesFolder() + L"Internet Explorer\\iexplore.exe";
  // Without a browser at that path the bare name is left for CreateProcessW to find on its search
  // path.
  if (GetFileAttributesW(program.c_str()) == INVALID_FILE_ATTRIBUTES) program = L"explorer";
  std::wstring commandLine = BrowserCommandLine(program, address);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION process{};
  // CreateProcessW may write to the command line, so it gets the string's own buffer.
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE | NORMAL_PRIORITY_CLASS,
                      nullptr, nullptr, &startup, &process))
    return;
  WaitForSingleObject(process.hProcess, INFINITE);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

}  // namespace

// Program p and address a"b give "p" "a%22b".
std::wstring BrowserCommandLine(const std::wstring& program, const std::string& address) {
  std::wstring line = L"\"" + program + L"\" \"";
  for (wchar_t c : WideFrom1252(address)) {
    if (c == L'"') line += L"%22";
    else line += c;
  }
  return line + L"\"";
}

void TWin32Shell::OpenAddress(const std::string& address) {
  if (address.empty()) return;
  const int version = WindowsVersion();
  // WindowsVersionCode gives 5 for version 5.0 and 6 for 5.1.
  if (version == 5 || version == 6) {
    StartBrowserAndWait(address);
    return;
  }
  ShellExecuteW(nullptr, L"open", WideFrom1252(address).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace saver
