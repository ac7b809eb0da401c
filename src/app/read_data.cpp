// ReadData: the package and the settings, read in the order of start-up.
#include <cstdio>
#include <exception>

#include "app/ss_window.h"
#include "draw/colour.h"
#include "package/package_reader.h"
#include "platform/desktop.h"
#include "platform/dialogs.h"
#include "platform/settings_store.h"
#include "platform/window.h"
#include "runtime/message_loop.h"
#include "slideshow/background.h"
#include "text/windows1252.h"

namespace saver {

namespace {

// The package's defaults of the per-user settings.
TSettings PackageDefaults(const TSCFixedSizeInfo& fixed, const TSCVarSizeInfo& strings) {
  TSettings d;
  d.Seconds = fixed.Seconds;
  d.Stretch = int32_t(fixed.Stretch);
  d.DisplayOrder = fixed.DisplayOrder;
  d.DesktopStart = fixed.DesktopStart != 0;
  d.Loop = fixed.Loop != 0;
  d.Mute = fixed.Mute != 0;
  d.ShuffleMelody = fixed.ShuffleMelody != 0;
  d.Effect = strings.Strings[kStringEffectSelection];
  d.EffectSpeed = fixed.EffectSpeed;
  d.PlayOneRandom = fixed.PlayOneRandom != 0;
  d.ExitMouseMove = fixed.ExitMouseMove != 0;
  d.ExitMouseButton = fixed.ExitMouseButton != 0;
  d.ExitKeyboard = fixed.ExitKeyboard != 0;
  d.ExitESC = fixed.ExitESC != 0;
  d.UseCustomPlaylist = false;
  d.DisableTwoMonitors = fixed.DisableTwoMonitors != 0;
  return d;
}

}  // namespace

bool TSSWindow::ReadData(bool configuration) {
  IMainWindow& form = FPlatform.Windows->MainWindow();
  try {
    // The program file, read only; the fixed record and the magic from its end.
    TPackageReader reader(FStart.ProgramPath);
    TPackage& package = State.Package;
    package = TPackage{};
    package.FilePath = reader.Path();
    package.File = reader.File();
    package.FileSize = reader.FileSize();
    package.Fixed = reader.ReadTail();
    package.Start = reader.PackageStart();

    // The configuration banner; its failures only cost the picture.
    if (configuration && package.Fixed.BannerSize > 0 && Hooks.LoadBannerImage) {
      try {
        Hooks.LoadBannerImage(reader);
      } catch (const std::exception&) {
      }
    }

    // The texts, then the caption translations.
    package.Strings = reader.ReadStrings();
    const auto& strings = package.Strings.Strings;
    if (Hooks.LoadTranslations) Hooks.LoadTranslations(strings[kStringTranslations]);

    // The user's settings over the package defaults, into the panel's controls.
    State.Settings = ReadSettings(*FPlatform.Settings, strings[kStringSaverName],
                                  PackageDefaults(package.Fixed, package.Strings));
    PanelModel.LoadSettings(State.Settings, int32_t(FPlatform.Desktop->Monitors().size()));
    State.ApplicationTitle = strings[kStringSaverName];
    form.SetCaption(strings[kStringSaverName]);
    PageHidden = {package.Fixed.HideGeneralPage != 0, package.Fixed.HidePositionPage != 0,
                  package.Fixed.HideEffectsPage != 0, package.Fixed.HideSoundPage != 0,
                  package.Fixed.HideBehaviorPage != 0};

    // What the show needs: its colours (drawn once for the run when the package asks for random
    // ones, in memory only), the directories and the playlist. The show prepares its background
    // and logo from them.
    if (!configuration) {
      TSCFixedSizeInfo& fixed = package.Fixed;
      State.WindowColor = fixed.BackColor1;
      if (fixed.RandomColors) {
        State.WindowColor = RandomColour(FRandom);
        fixed.BackColor1 = State.WindowColor;
        fixed.BackColor2 = RandomColour(FRandom);
      }
      if (fixed.RandomGradient) fixed.GradientStyle = FRandom.Next(8) + 1;
      form.SetColor(ColorToPixel(State.WindowColor));

      package.Pictures = reader.ReadPictureEntries();
      package.Masks = reader.ReadMaskEntries();
      package.EnterSounds = reader.ReadSoundEntries();
      package.Music = reader.ReadMusicEntries();
      if (Hooks.PreparePlaylist) Hooks.PreparePlaylist();
    }
    reader.Close();
  } catch (const std::exception& error) {
    // A corrupt package, an unreadable file, a settings value of the wrong type, no memory.
    ReadFailed(error.what());
    return false;
  }

  // A presentation ends by Escape alone; the stored settings are not touched.
  if (State.PresentationMode) {
    State.Settings.ExitMouseMove = false;
    State.Settings.ExitMouseButton = false;
    State.Settings.ExitKeyboard = false;
    State.Settings.ExitESC = true;
  }
  return true;
}

void TSSWindow::ReadFailed(const std::string& reason) {
  // The user sees the message box; whoever started the program from a shell or a script also
  // gets the specific reason and a failure status.
  std::fprintf(stderr, "%s: %s\n", FStart.InvokedName.c_str(), reason.c_str());
  FExitStatus = 1;
  SetCursorShown(true);
  std::string text = PackageMessage(FPlatform.SystemName);
  if (FPlatform.Dialogs->ShowsFailureReasons() && !reason.empty())
    text += "\r\n\r\n" + EncodeWindows1252Lossy(reason);
  FPlatform.Dialogs->MessageBox(text, State.ApplicationTitle, TMessageIcon::Error);
  FPlatform.Loop->Terminate();
}

}  // namespace saver
