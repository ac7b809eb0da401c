#include "app/application.h"

#include "platform/dialogs.h"
#include "platform/movie.h"
#include "platform/window.h"
#include "runtime/message_loop.h"

namespace saver {

TApplication::TApplication(TPlatform& platform, TStartInfo start, TRandom& random, TSaverHooks hooks)
    : FPlatform(platform), FStart(std::move(start)), FRandom(random), FHooks(std::move(hooks)) {}

TApplication::~TApplication() { *FLiving = nullptr; }

int TApplication::Run() {
  // The application's title is "Screen Saver" until the package names the saver; the main form is
  // created and its creation handler chooses and prepares the mode.
  FForm = std::make_unique<TSSWindow>(FPlatform, FStart, FRandom, FHooks);
  try {
    FForm->FormCreate();
  } catch (const EMoviePlayerError&) {
    // The Flash control carried by the package is not installed: it is installed from the
    // package once, and the main form made again. A second failure ends the program.
    FForm.reset();
    if (FPlatform.Movies) FPlatform.Movies->InstallPlayer("", true);
    try {
      FForm = std::make_unique<TSSWindow>(FPlatform, FStart, FRandom, FHooks);
      FForm->FormCreate();
    } catch (const EMoviePlayerError&) {
      FForm.reset();
      FPlatform.Dialogs->MessageBox(std::string(kFlashMissingMessage), kDefaultApplicationTitle, TMessageIcon::Warning);
      return 1;
    }
  }
  TSSWindow& form = *FForm;

  // Only a configuration run has the playlist editor and the About form.
  if (!FPlatform.Loop->Terminated() && !form.State.SaverRunning && form.Hooks.CreatePanelForms)
    form.Hooks.CreatePanelForms();

  // The main form appears, and the loop runs; a termination asked for during start-up ends it
  // as soon as it starts.
  if (!FPlatform.Loop->Terminated()) {
    IMainWindow& view = FPlatform.Windows->MainWindow();
    if (view.Shape() != TWindowShape::Minimized) {
      view.Show();
      form.FormShow();
    }
  }
  FPlatform.Loop->Run();
  return form.ExitStatus();
}

void TApplication::CloseForHost() {
  TMessageLoop& loop = *FPlatform.Loop;
  loop.Post([living = FLiving, &loop] {
    TApplication* application = *living;
    if (application && application->FForm) application->FForm->CloseFromHost();
    else loop.Terminate();
  });
}

int RunSaver(TPlatform& platform, const TStartInfo& start, TRandom& random, TSaverHooks hooks) {
  TApplication application(platform, start, random, std::move(hooks));
  return application.Run();
}

}  // namespace saver
