#pragma once
// The Windows back end assembled: the performance-counter clock, the thread's message queue,
// Win32 windows over GDI, the system's message boxes, GDI text, the registry, the work folder of
// the system's temporary files, ShellExecute, the system's password libraries and the media
// control interface's players, and the configuration panel of common controls.
//
// Implements:
//  [x] TPlatform with every member filled
//  [x] the preview's host window destroyed, or the session ending, reported to the caller
//      (OnHostClose)
#include <functional>
#include <memory>

#include "backends/win32/flash_control.h"
#include "backends/win32/mci_media.h"
#include "backends/win32/registry_settings_store.h"
#include "backends/win32/win32_config_view.h"
#include "backends/win32/win32_desktop.h"
#include "backends/win32/win32_dialogs.h"
#include "backends/win32/win32_events.h"
#include "backends/win32/win32_password.h"
#include "backends/win32/win32_shell.h"
#include "backends/win32/win32_windows.h"
#include "platform/font.h"
#include "platform/platform.h"
#include "platform/work_folder.h"
#include "runtime/message_loop.h"
#include "runtime/steady_clock.h"

namespace saver {

class TWin32Platform {
 public:
  TWin32Platform();
  ~TWin32Platform();
  TWin32Platform(const TWin32Platform&) = delete;
  TWin32Platform& operator=(const TWin32Platform&) = delete;

  TPlatform& Services() { return FServices; }
  // The run must end without asking the user (the host destroyed the preview's window). Called
  // on the main thread from inside the loop; the handler posts its work.
  std::function<void()> OnHostClose;

  TSteadyClock Clock;
  TWin32Events Events{Clock};
  TMessageLoop Loop{Clock, Events};
  TWin32WindowServices Windows{Events};
  TWin32Desktop Desktop{Windows};
  TWin32Dialogs Dialogs{Windows};
  TWin32Shell Shell;
  TWin32PasswordServices Password;
  TMciMedia Media{Windows, Loop};
  TFlashControls Movies{Windows};
  TRegistrySettingsStore Settings;
  TWin32ConfigView ConfigPanel{Windows, Events, Loop};
  std::unique_ptr<IWorkFolder> WorkFolder;
  std::unique_ptr<TFontEngine> Fonts;

 private:
  TPlatform FServices;
};

}  // namespace saver
