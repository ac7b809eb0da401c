#pragma once
// The program entry of the player, on any platform: the application's title, the main form and its
// creation, the forms of the configuration run, and the message loop.
#include <string_view>

#include "app/saver_hooks.h"
#include "app/ss_window.h"
#include "platform/platform.h"

namespace saver {

// Shown when the Flash control carried by the package is still missing after its installation.
inline constexpr std::string_view kFlashMissingMessage = "Unable to find Macromedia Shockwave Flash.";

// Runs the player until its loop ends; returns the process's exit status.
int RunSaver(TPlatform& platform, const TStartInfo& start, TRandom& random, TSaverHooks hooks = {});

// The host ends the run (a preview's window destroyed, a screen locker's signal): the main form's
// close as the host asks for it, from the loop; before there is a form, the loop just ends.
void CloseForHost(TMessageLoop& loop);

}  // namespace saver
