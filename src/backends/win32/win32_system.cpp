#include "backends/win32/win32_system.h"

#include "backends/win32/windows_api.h"
#include <shlobj.h>

#include "backends/wic/windows_text.h"

namespace saver {

int WindowsVersionCode(uint32_t platform, uint32_t major, uint32_t minor, const std::string& servicePack) {
  if (platform == VER_PLATFORM_WIN32_WINDOWS && major == 4) {
    if (minor == 0) return 0;
    if (minor == 10) return servicePack.size() >= 2 && servicePack[1] == 'A' ? 2 : 1;
    if (minor == 90) return 3;
    return -1;
  }
  if (platform == VER_PLATFORM_WIN32_NT) {
    if (major <= 4) return 4;
    if (major == 5 && minor == 0) return 5;
    if (major == 5 && minor == 1) return 6;
  }
  return -1;
}

int WindowsVersion() {
  // The kernel's own answer: the version functions of the API answer older versions to
  // programs that do not declare the newer ones.
  using TRtlGetVersion = LONG(WINAPI*)(OSVERSIONINFOW*);
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof info;
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  auto query = ntdll ? reinterpret_cast<TRtlGetVersion>(reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")))
                     : nullptr;
  if (!query || query(&info) != 0) return -1;
  return WindowsVersionCode(info.dwPlatformId, info.dwMajorVersion, info.dwMinorVersion,
                            NarrowPath(info.szCSDVersion));
}

std::string WithTrailingSeparator(std::string path) {
  if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
  return path;
}

std::string SystemFolder() {
  wchar_t buffer[MAX_PATH + 1] = {};
  const UINT n = GetSystemDirectoryW(buffer, MAX_PATH + 1);
  return WithTrailingSeparator(n > 0 && n <= MAX_PATH ? NarrowPath(std::wstring_view(buffer, n)) : std::string());
}

std::string TemporaryFolder() {
  wchar_t buffer[MAX_PATH + 2] = {};
  const DWORD n = GetTempPathW(MAX_PATH + 1, buffer);
  if (n == 0 || n > MAX_PATH + 1) return ".\\";
  return WithTrailingSeparator(NarrowPath(std::wstring_view(buffer, n)));
}

std::string TempBesideHistory(const std::string& history) {
  const size_t slash = history.find_last_of("\\/");
  if (slash == std::string::npos) return {};
  return history.substr(0, slash + 1) + "Temp";
}

namespace {

bool FolderExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

class TWindowsWorkFolder : public IWorkFolder {
 public:
  std::string Path() override {
    const int version = WindowsVersion();
    if (version == 5 || version == 6) {
      wchar_t history[MAX_PATH] = {};
      if (SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_HISTORY, nullptr, SHGFP_TYPE_CURRENT, history))) {
        const std::string temp = TempBesideHistory(NarrowPath(history));
        if (!temp.empty() && FolderExists(temp)) return temp + "\\";
      }
    }
    return TemporaryFolder();
  }
};

}  // namespace

std::unique_ptr<IWorkFolder> CreateWindowsWorkFolder() { return std::make_unique<TWindowsWorkFolder>(); }

}  // namespace saver
