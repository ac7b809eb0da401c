#include "app/application.h"

#include "platform/window.h"
#include "runtime/message_loop.h"

namespace saver {

int RunSaver(TPlatform& platform, const TStartInfo& start, TRandom& random, TSaverHooks hooks) {
  // The application's title is "Screen Saver" until the package names the saver; the main form is
  // created and its creation handler chooses and prepares the mode.
  TSSWindow window(platform, start, random, std::move(hooks));
  window.FormCreate();

  // Only a configuration run has the playlist editor and the About form.
  if (!platform.Loop->Terminated() && !window.State.SaverRunning && window.Hooks.CreatePanelForms)
    window.Hooks.CreatePanelForms();

  // The main form appears, and the loop runs; a termination asked for during start-up ends it
  // as soon as it starts.
  if (!platform.Loop->Terminated()) {
    IMainWindow& form = platform.Windows->MainWindow();
    if (form.Shape() != TWindowShape::Minimized) {
      form.Show();
      window.FormShow();
    }
  }
  platform.Loop->Run();
  return window.ExitStatus();
}

void CloseForHost(TMessageLoop& loop) {
  loop.Post([&loop] {
    if (TSSWindow* form = MainForm()) form->CloseFromHost();
    else loop.Terminate();
  });
}

}  // namespace saver
