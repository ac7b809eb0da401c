// The Windows back end assembled (what it implements: win32_platform.h).
#include "backends/win32/win32_platform.h"

#include <objbase.h>

#include "backends/win32/gdi_font_engine.h"
#include "backends/win32/win32_system.h"

namespace saver {

TWin32Platform::TWin32Platform() {
  // The imaging component's readers run on this thread.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  WorkFolder = CreateWindowsWorkFolder();
  Fonts = CreateGdiFontEngine();
  // OnHostClose is looked up when the host goes, not now, so the owner may set it after
  // construction; while unset, the event is dropped.
  Windows.OnHostGone = [this] {
    if (OnHostClose) OnHostClose();
  };
  // The services are plain pointers into this object, valid only while it lives. WorkFolder and
  // Fonts must be created before their pointers are taken here.
  FServices.SystemName = "Windows";
  FServices.Clock = &Clock;
  FServices.Loop = &Loop;
  FServices.Windows = &Windows;
  FServices.Desktop = &Desktop;
  FServices.Dialogs = &Dialogs;
  FServices.Shell = &Shell;
  FServices.Password = &Password;
  FServices.Settings = &Settings;
  FServices.WorkFolder = WorkFolder.get();
  FServices.Fonts = Fonts.get();
  FServices.Media = &Media;
  FServices.Movies = &Movies;
  FServices.ConfigPanel = &ConfigPanel;
}

TWin32Platform::~TWin32Platform() { CoUninitialize(); }

}  // namespace saver
