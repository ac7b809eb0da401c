#pragma once
// The program entry of the player, on any platform: the application's title, the main form and its
// creation, the forms of the configuration run, and the message loop.
#include "app/saver_hooks.h"
#include "app/ss_window.h"
#include "platform/platform.h"

namespace saver {

// Runs the player until its loop ends; returns the process's exit status.
int RunSaver(TPlatform& platform, const TStartInfo& start, TRandom& random, TSaverHooks hooks = {});

}  // namespace saver
