#pragma once
// The desktop platform's configuration panel on GTK 3, attached to a platform that is open: the
// panel becomes the main window's configuration shape. GTK itself starts only when the panel is
// first shown. The view must live as long as the platform's run.
#include <memory>

#include "settings/config_panel_view.h"

namespace saver {

class TLinuxPlatform;

std::unique_ptr<IConfigPanelView> AttachGtkConfigPanel(TLinuxPlatform& platform);

}  // namespace saver
