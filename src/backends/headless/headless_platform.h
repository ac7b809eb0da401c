#pragma once
// The headless back end assembled: a virtual clock and loop, bitmap windows, recorded dialogs and
// shell, an in-memory settings store and a work folder chosen by the caller. Whole-program tests
// and saverkit run the real core on it.
#include <memory>
#include <string>
#include <vector>

#include "backends/headless/fixed_work_folder.h"
#include "backends/headless/headless_runtime.h"
#include "backends/headless/headless_media.h"
#include "backends/headless/headless_windows.h"
#include "backends/posix/work_folder.h"
#include "platform/font.h"
#include "platform/platform.h"
#include "runtime/message_loop.h"
#include "settings/memory_settings_store.h"

namespace saver {

struct THeadlessOptions {
  std::vector<TRect> Monitors{TRect{0, 0, 1024, 768}};
  std::string WorkFolder;  // empty: the user's private work folder
  uint64_t StartTime = 1000;
  // Text with the FreeType engine (captions); off by default, as starting fontconfig takes time.
  bool Fonts = false;
};

class THeadlessPlatform : public THeadlessRuntime {
 public:
  explicit THeadlessPlatform(const THeadlessOptions& options = {});
  ~THeadlessPlatform();

  TPlatform& Services() { return FServices; }
  THeadlessDesktop Desktop;
  THeadlessWindowServices Windows;
  THeadlessDialogs Dialogs;
  THeadlessShell Shell;
  THeadlessPassword Password;
  TMemorySettingsStore Settings;
  THeadlessMedia Media{Loop, Clock};
  std::unique_ptr<IWorkFolder> WorkFolder;
  std::unique_ptr<TFontEngine> FontEngine;

  // Queues input at a virtual time: a mouse move also moves the cursor when it is delivered.
  void MoveMouse(uint64_t at, TPoint to);
  void PressKey(uint64_t at, uint32_t key);  // key down, then key up 10 ms later
  void Click(uint64_t at, uint32_t downMsg = 0x0201);

 private:
  TPlatform FServices;
};

}  // namespace saver
