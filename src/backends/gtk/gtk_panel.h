#pragma once
// The desktop platform's configuration panel on GTK 3, attached to a platform that is open: the
// panel becomes the main window's configuration shape. GTK itself starts only when the panel is
// first shown. The view must live as long as the platform's run.
#include <memory>

#include "settings/config_panel_view.h"

namespace saver {

class TLinuxPlatform;

std::unique_ptr<IConfigPanelView> AttachGtkConfigPanel(TLinuxPlatform& platform);

// Whether GTK can be loaded, loading it now (a system without it is told so once on stderr).
bool GtkPanelAvailable();
// Configuration mode's notice on a system without GTK.
inline constexpr char kGtkPanelMissing[] = "The settings of this screen saver need GTK 3, which this system does not have.";

}  // namespace saver
