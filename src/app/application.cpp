#include "app/application.h"

#include "platform/dialogs.h"
#include "platform/movie.h"
#include "platform/window.h"
#include "runtime/message_loop.h"

namespace saver {

int RunSaver(TPlatform& platform, const TStartInfo& start, TRandom& random, TSaverHooks hooks) {
  // The application's title is "Screen Saver" until the package names the saver; the main form is
  // created and its creation handler chooses and prepares the mode.
  auto window = std::make_unique<TSSWindow>(platform, start, random, hooks);
  try {
    window->FormCreate();
  } catch (const EMoviePlayerError&) {
    // The Flash control carried by the package is not installed: it is installed from the
    // package once, and the main form made again. A second failure ends the program.
    window.reset();
    if (platform.Movies) platform.Movies->InstallPlayer("", true);
    try {
      window = std::make_unique<TSSWindow>(platform, start, random, hooks);
      window->FormCreate();
    } catch (const EMoviePlayerError&) {
      window.reset();
      platform.Dialogs->MessageBox(std::string(kFlashMissingMessage), kDefaultApplicationTitle, TMessageIcon::Warning);
      return 1;
    }
  }
  TSSWindow& form = *window;

  // Only a configuration run has the playlist editor and the About form.
  if (!platform.Loop->Terminated() && !form.State.SaverRunning && form.Hooks.CreatePanelForms)
    form.Hooks.CreatePanelForms();

  // The main form appears, and the loop runs; a termination asked for during start-up ends it
  // as soon as it starts.
  if (!platform.Loop->Terminated()) {
    IMainWindow& view = platform.Windows->MainWindow();
    if (view.Shape() != TWindowShape::Minimized) {
      view.Show();
      form.FormShow();
    }
  }
  platform.Loop->Run();
  return form.ExitStatus();
}

void CloseForHost(TMessageLoop& loop) {
  loop.Post([&loop] {
    if (TSSWindow* form = MainForm()) form->CloseFromHost();
    else loop.Terminate();
  });
}

}  // namespace saver
