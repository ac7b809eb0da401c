// Program entry of the player on Windows (saver.scr). The package is read from the program's own
// file; the mode comes from the command line as the system passes it (/s, /p HWND, /c[:HWND],
// /a HWND), or presentation mode when the file is named with the extension ".EXE".
#include "backends/win32/windows_api.h"
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/program_info.h"
#include "backends/win32/wic_decoders.h"
#include "backends/win32/win32_platform.h"
#include "backends/win32/windows_text.h"
#include "draw/pixel_memory.h"

namespace {

std::string OwnProgramFile() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      return saver::Utf8FromWide(path);
    }
    path.resize(path.size() * 2);
  }
}

std::vector<std::string> Arguments() {
  std::vector<std::string> args;
  int count = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!argv) return args;
  for (int i = 1; i < count; ++i) args.push_back(saver::Utf8FromWide(argv[i]));
  LocalFree(argv);
  return args;
}

// --help and --version: on the console the program was started from, else in a message box.
void ShowInformation(const std::string& text) {
  if (AttachConsole(ATTACH_PARENT_PROCESS) || GetStdHandle(STD_OUTPUT_HANDLE)) {
    if (FILE* out = std::fopen("CONOUT$", "w")) {
      std::fputs(text.c_str(), out);
      std::fclose(out);
      return;
    }
  }
  MessageBoxW(nullptr, saver::WideFrom1252(text).c_str(), L"Screen Saver", MB_OK | MB_ICONINFORMATION);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  saver::SetPictureDecoders(&saver::kWicPictureDecoders);
  // Before any bitmap exists: full-screen bitmaps are kept for the next item (the system gives
  // every large block fresh pages, each faulted in and zeroed on first touch).
  static saver::TPixelBlockCache pixelMemory(saver::HeapPixelMemory(), saver::kPlayerCachedFrom,
                                             saver::kPlayerCachedBlocks, saver::kPlayerCachedBytes);
  saver::SetPixelMemory(&pixelMemory);
  saver::TStartInfo start;
  start.ProgramPath = OwnProgramFile();
  // Presentation mode goes by the name of the program's file.
  start.InvokedName = start.ProgramPath;
  start.Args = Arguments();

  if (std::optional<std::string> text = saver::InformationRequest(start.Args)) {
    ShowInformation(*text);
    return 0;
  }
  saver::TWin32Platform platform;
  saver::TRandom random;
  saver::TApplication application(platform.Services(), start, random);
  platform.OnHostClose = [&application] { application.CloseForHost(); };
  return application.Run();
}
