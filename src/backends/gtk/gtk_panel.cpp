/*
 * Creates the panel's view on the platform's loop and events and registers it there by raw
 * pointer, while ownership goes to the caller.
 */
#include "backends/gtk/gtk_panel.h"

#include "backends/gtk/gtk_api.h"
#include "backends/gtk/gtk_config_view.h"
#include "backends/linux/linux_platform.h"

namespace saver {

std::unique_ptr<IConfigPanelView> AttachGtkConfigPanel(TLinuxPlatform& platform) {
  auto view = std::make_unique<TGtkConfigView>(platform.Loop, platform.Events);
  // Stays valid after the return, which moves the owner, not the view.
  TGtkConfigView* raw = view.get();
  platform.Windows->Main().DialogHost = [raw](bool shown) { raw->SetShown(shown); };
  platform.Services().ConfigPanel = raw;
  return view;
}

bool GtkPanelAvailable() { return GtkAvailable(); }

}  // namespace saver
