#pragma once
// The program entry of the player, on any platform: the application's title, the main form and its
// creation, the forms of the configuration run, and the message loop.
#include <memory>
#include <string_view>

#include "app/saver_hooks.h"
#include "app/ss_window.h"
#include "platform/platform.h"

namespace saver {

// Shown when the Flash control carried by the package is still missing after its installation.
inline constexpr std::string_view kFlashMissingMessage = "Unable to find Macromedia Shockwave Flash.";

// The player's run: it owns the main form (made again once when the Flash control had to be
// installed) and runs the loop. What ends the run from outside reaches the form through it.
class TApplication {
 public:
  TApplication(TPlatform& platform, TStartInfo start, TRandom& random, TSaverHooks hooks = {});
  ~TApplication();
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  // Runs the player until its loop ends; returns the process's exit status.
  int Run();
  // The host ends the run (a preview's window destroyed, a screen locker's signal): the main
  // form's close as the host asks for it, from the loop; before there is a form, the loop just
  // ends. Asked only while the run lives.
  void CloseForHost();

 private:
  TPlatform& FPlatform;
  TStartInfo FStart;
  TRandom& FRandom;
  TSaverHooks FHooks;
  std::unique_ptr<TSSWindow> FForm;
  // This run while it lives: a close posted before its end and run after it finds no form.
  std::shared_ptr<TApplication*> FLiving = std::make_shared<TApplication*>(this);
};

// Runs the player until its loop ends; returns the process's exit status.
int RunSaver(TPlatform& platform, const TStartInfo& start, TRandom& random, TSaverHooks hooks = {});

}  // namespace saver
