#include "backends/win32/win32_system.h"

#include "backends/win32/windows_api.h"
#include <shlobj.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <optional>

#include "backends/win32/windows_text.h"
#include "package/run_folder.h"
#include "text/file_names.h"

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
                            Utf8FromWide(info.szCSDVersion));
}

std::string WithTrailingSeparator(std::string path) {
  if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
  return path;
}

std::string SystemFolder() {
  wchar_t buffer[MAX_PATH + 1] = {};
  const UINT n = GetSystemDirectoryW(buffer, MAX_PATH + 1);
  return WithTrailingSeparator(n > 0 && n <= MAX_PATH ? Utf8FromWide(std::wstring_view(buffer, n)) : std::string());
}

std::string TemporaryFolder() {
  wchar_t buffer[MAX_PATH + 2] = {};
  const DWORD n = GetTempPathW(MAX_PATH + 1, buffer);
  if (n == 0 || n > MAX_PATH + 1) return ".\\";
  return WithTrailingSeparator(Utf8FromWide(std::wstring_view(buffer, n)));
}

std::string TempBesideHistory(const std::string& history) {
  const size_t slash = history.find_last_of("\\/");
  if (slash == std::string::npos) return {};
  return history.substr(0, slash + 1) + "Temp";
}

namespace {

bool FolderExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(WideFromUtf8(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The system's folder for work files: on 2000 and XP the "Temp" folder beside the user's
// History folder when it exists, otherwise the system's temporary folder.
std::string SystemWorkFolder() {
  const int version = WindowsVersion();
  if (version == 5 || version == 6) {
    wchar_t history[MAX_PATH] = {};
    if (SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_HISTORY, nullptr, SHGFP_TYPE_CURRENT, history))) {
      const std::string temp = TempBesideHistory(Utf8FromWide(history));
      if (!temp.empty() && FolderExists(temp)) return temp + "\\";
    }
  }
  return TemporaryFolder();
}

// A process's creation time; nothing when no such process runs.
std::optional<uint64_t> ProcessCreationTime(DWORD pid) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!process) return std::nullopt;
  FILETIME creation{}, exit{}, kernel{}, user{};
  DWORD code = 0;
  const bool running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE &&
                       GetProcessTimes(process, &creation, &exit, &kernel, &user);
  CloseHandle(process);
  if (!running) return std::nullopt;
  return uint64_t(creation.dwHighDateTime) << 32 | creation.dwLowDateTime;
}

// Each run copies its items into a folder of its own inside the system's work folder, so that
// two savers at once (two previews, a saver per monitor) never write or remove each other's work
// files. The folder goes with everything in it when the run ends; one left by a run that died is
// removed by the next run that starts.
class TWindowsWorkFolder : public IWorkFolder {
 public:
  // The run's folder goes with everything in it; the folder of the runs only when nothing is left
  // in it (another run's folder is never touched).
  ~TWindowsWorkFolder() override {
    if (FRun.empty()) return;
    std::error_code ignored;
    const std::filesystem::path run = PathFromUtf8(FRun);
    std::filesystem::remove_all(run, ignored);
    RemoveDirectoryW(run.parent_path().c_str());
  }

  std::string Path() override {
    std::lock_guard lock(FMutex);
    if (!FRun.empty() && FolderExists(FRun)) return FRun + "\\";
    const std::string base = SystemWorkFolder();
    const std::string ours = base + kRunsFolderName;
    CreateDirectoryW(WideFromUtf8(ours).c_str(), nullptr);
    if (!FolderExists(ours)) return base;
    RemoveStaleRuns(ours);
    static std::atomic<uint64_t> serial{0};
    const DWORD pid = GetCurrentProcessId();
    const std::string run = ours + "\\" + RunFolderName({pid, ProcessCreationTime(pid).value_or(0), ++serial});
    if (!CreateDirectoryW(WideFromUtf8(run).c_str(), nullptr)) return base;
    FRun = run;
    return FRun + "\\";
  }

 private:
  static void RemoveStaleRuns(const std::string& folder) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(PathFromUtf8(folder), error)) {
      const std::optional<TRunFolderOwner> owner = RunFolderOwner(Utf8FromPath(entry.path().filename()));
      if (!owner) continue;
      const std::optional<uint64_t> start = ProcessCreationTime(DWORD(owner->Process));
      if (start && *start == owner->Start) continue;
      std::error_code ignored;
      std::filesystem::remove_all(entry.path(), ignored);
    }
  }

  // The folder in the system's work folder that holds the runs' folders.
  static constexpr const char* kRunsFolderName = "Lumivane Saver";
  std::mutex FMutex;
  std::string FRun;
};

}  // namespace

std::unique_ptr<IWorkFolder> CreateWindowsWorkFolder() { return std::make_unique<TWindowsWorkFolder>(); }

}  // namespace saver
