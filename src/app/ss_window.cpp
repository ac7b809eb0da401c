#include "app/ss_window.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "draw/colour.h"
#include "package/item_access.h"
#include "package/web_address.h"
#include "platform/desktop.h"
#include "platform/dialogs.h"
#include "platform/movie.h"
#include "platform/shell.h"
#include "platform/window.h"
#include "platform/work_folder.h"
#include "runtime/message_loop.h"
#include "slideshow/item_kind.h"
#include "text/file_names.h"

namespace saver {

bool IsPresentationName(const std::string& invokedName) {
  size_t slash = invokedName.find_last_of("/\\");
  std::string base = slash == std::string::npos ? invokedName : invokedName.substr(slash + 1);
  if (base.size() < 4) return false;
  std::string ext = base.substr(base.size() - 4);
  for (char& c : ext) c = char(std::toupper(static_cast<unsigned char>(c)));
  return ext == ".EXE";
}

TSSWindow::TSSWindow(TPlatform& platform, TStartInfo start, TRandom& random, TSaverHooks hooks)
    : Hooks(std::move(hooks)),
      Engine(*platform.Loop, *platform.Clock, &random),
      FPlatform(platform),
      FStart(std::move(start)),
      FRandom(random) {
  CfgBox.Width = kCfgBoxWidth;
  CfgBox.Height = kCfgBoxHeight;
  CfgBox.SetVisible = [this](bool visible) { CfgBoxVisible = visible; };
  IMainWindow& form = FPlatform.Windows->MainWindow();
  form.SetCaption(kDefaultApplicationTitle);
  form.SetColor(kBlack32);
  form.OnClose = [this] { FormClose(); };
  InstallMusic();
  InstallConfigPanel();
}

void TSSWindow::InstallConfigPanel() {
  if (!FPlatform.ConfigPanel) return;
  ConfigPanel = std::make_unique<TConfigPanelController>(*this, *FPlatform.ConfigPanel);
  // The hooks a caller gave stay.
  const TSaverHooks given = Hooks;
  ConfigPanel->Install();
  if (given.LoadBannerImage) Hooks.LoadBannerImage = given.LoadBannerImage;
  if (given.LoadTranslations) Hooks.LoadTranslations = given.LoadTranslations;
  if (given.ShowConfigPanel) Hooks.ShowConfigPanel = given.ShowConfigPanel;
  if (given.PrepareTransitionPreview) Hooks.PrepareTransitionPreview = given.PrepareTransitionPreview;
}

void TSSWindow::InstallMusic() {
  if (!FPlatform.Media) return;
  Music = std::make_unique<TMusic>(FPlatform, State.Package, State.Settings, FRandom);
  // The hooks a caller gave stay; the others are the music's.
  TMusic& music = *Music;
  if (!Hooks.PreparePlaylist) Hooks.PreparePlaylist = [&music] { music.PreparePlaylist(); };
  if (!Hooks.StartMusic) Hooks.StartMusic = [&music] { music.Start(); };
  if (!Hooks.DeleteMelodyFile) Hooks.DeleteMelodyFile = [&music] { music.DeleteMelodyFile(); };
  if (!Hooks.LoadEnterSound) Hooks.LoadEnterSound = [&music](int32_t index) { music.LoadEnterSound(index); };
  if (!Hooks.StopMedia) Hooks.StopMedia = [&music] { music.Stop(); };
}

TSSWindow::~TSSWindow() {
  StopDrawing();
  if (FHookInstalled) FPlatform.Loop->ClearHook();
  FPlatform.Windows->MainWindow().OnClose = nullptr;
}

void TSSWindow::StopDrawing() {
  // A transition still running draws on our surfaces and completes into the show: the show stops
  // asking for more, and the transition ends where it stands.
  if (Show) Show->Halt();
  Engine.Stop(false);
}

void TSSWindow::CreateShow(TShowMode mode) {
  TShowHost host;
  host.VerifyPassword = [this] { return !FScreenSaver || FScreenSaver->VerifyPassword(); };
  host.SetCursorShown = [this](bool shown) { SetCursorShown(shown); };
  Show = std::make_unique<TSlideshow>(FPlatform, FRandom, Engine, State.Package, State.Settings,
                                      mode, std::move(host), Hooks);
}

void TSSWindow::FormCreate() {
  // The mode: a presentation when started by a name ending in ".EXE", else the command line.
  FScreenSaver = std::make_unique<TScreenSaver>(FPlatform, FStart.Args);
  TScreenSaver& ss = *FScreenSaver;
  ss.AutoEnable = false;
  // The configuration panel where the platform has one; otherwise configuration mode shows the
  // one-line notice and ends, writing nothing.
  const bool havePanel = bool(Hooks.ShowConfigPanel);
  ss.ConfigurationBoxStyle = havePanel ? TConfigBoxStyle::cbsPanel : TConfigBoxStyle::cbsMessageDlg;
  if (!havePanel && FPlatform.ConfigPanelMissing) ss.ConfigurationBoxMessage = FPlatform.ConfigPanelMissing;
  ss.ConfigurationBoxPanel = havePanel ? &CfgBox : nullptr;
  ss.ApplicationTitle = &State.ApplicationTitle;
  ss.OnMainSaverActive = [this](TScreenSaver& s) { ScreenSaverMainSaverActive(s); };
  ss.OnPreviewActive = [this](TScreenSaver& s) { ScreenSaverPreviewActive(s); };
  ss.OnConfigBoxActive = [this](TScreenSaver& s) { ScreenSaverConfigBoxActive(s); };
  ss.Loaded(true);
  if (!IsPresentationName(FStart.InvokedName)) {
    ss.ActivateFromCommandLine();
    State.PresentationMode = false;
  } else {
    ss.ActivateMainSaver();
    State.PresentationMode = true;
    SetCursorShown(false);
  }
  if (FPlatform.Loop->Terminated()) return;

  // No task-bar button: the desktop back end gives the window that hint itself. The picture
  // surface covers the screen.
  TRect screen = FPlatform.Desktop->ScreenRect();
  IMainWindow& form = FPlatform.Windows->MainWindow();
  form.Surface().SetSize(screen.Width(), screen.Height());

  if (!State.SaverRunning) {
    if (Hooks.PrepareTransitionPreview) Hooks.PrepareTransitionPreview();
    return;
  }
  if (State.PreviewMode) {
    // The preview needs nothing of the package but its preview picture, read from the tail.
    form.SetColor(kBlack32);
    State.Package.FilePath = FStart.ProgramPath;
    CreateShow(TShowMode{true, false});
    Show->LoadPreviewImage();
    return;
  }
  FRandom.SetSeed(FPlatform.Clock->TickCount());
  if (!ReadData(false)) {
    FPlatform.Loop->Terminate();
    return;
  }
  if (State.PresentationMode && !State.Package.Fixed.AllowExe) {
    // Whoever renamed the copy learns why nothing shows.
    std::fprintf(stderr, "%s: this saver's package does not allow it to run as a presentation (a copy whose name "
                 "ends in .exe); it runs as a screen saver under another name\n", FStart.InvokedName.c_str());
    FExitStatus = 1;
    FPlatform.Loop->Terminate();
    return;
  }
  CreateShow(TShowMode{false, State.PresentationMode});
  Show->PrepareBackground();
  Show->LoadLogo();
  // A package carrying the Flash player: it gets ready now, before the first movie is due. A
  // control that is not installed fails the start here; the program entry installs it from the
  // package and tries once more.
  if (State.Package.Fixed.FlashSize > 0 && FPlatform.Movies) {
    TMoviePlayerBlock block;
    block.ProgramPath = State.Package.FilePath;
    block.Position = State.Package.BlockStart(TPackageBlock::Flash);
    block.Size = State.Package.BlockSize(TPackageBlock::Flash);
    block.HasMovies = std::any_of(State.Package.Pictures.begin(), State.Package.Pictures.end(),
                                  [](const TSCPictureEntry& entry) { return IsFlashExt(entry.Ext); });
    FPlatform.Movies->Prepare(block);
  }
  FPlatform.Loop->SetHook([this](const TInputMessage& msg) { Show->DeactivateScrSaver(msg); });
  FHookInstalled = true;
  std::vector<TRect> monitors = FPlatform.Desktop->Monitors();
  State.UseSecondScreen = monitors.size() > 1 && !State.Settings.DisableTwoMonitors;
  if (State.UseSecondScreen) {
    SecondScreen = FPlatform.Windows->CreateForm(monitors[1]);
    SecondScreen->Surface().SetSize(monitors[1].Width(), monitors[1].Height());
    SecondScreen->Show();
  }
  if (!State.Settings.Mute && Hooks.StartMusic) Hooks.StartMusic();
  Show->StartSlideshow(SecondScreen ? &SecondScreen->Surface() : nullptr);
}

void TSSWindow::FormShow() {
  if (Show) Show->ReferencePoint = FPlatform.Windows->CursorPos();
}

void TSSWindow::FormHide() {
  if (FHookInstalled) {
    FPlatform.Loop->ClearHook();
    FHookInstalled = false;
  }
}

void TSSWindow::ScreenSaverMainSaverActive(TScreenSaver&) { State.SaverRunning = true; }

void TSSWindow::ScreenSaverPreviewActive(TScreenSaver& ss) {
  if (ss.PreviewHostMissing()) {
    // A preview whose window is gone has nowhere to draw and nothing would ever end it.
    std::fprintf(stderr, "%s: no window %s to draw the preview in\n", FStart.InvokedName.c_str(),
                 FStart.Args.size() > 1 ? FStart.Args[1].c_str() : "");
    FExitStatus = 1;
    FPlatform.Loop->Terminate();
    return;
  }
  State.PreviewMode = true;
  ScreenSaverMainSaverActive(ss);
}

void TSSWindow::ScreenSaverConfigBoxActive(TScreenSaver&) {
  if (!ReadData(true)) return;
  if (Hooks.ShowConfigPanel) Hooks.ShowConfigPanel();
}

void TSSWindow::SetCursorShown(bool shown) {
  if (shown == CursorShown) return;
  CursorShown = shown;
  FPlatform.Windows->ShowCursor(shown);
}

void TSSWindow::FormClose() {
  // Once only, whatever asks for the close.
  if (FClosed) return;
  FClosed = true;
  IMainWindow& form = FPlatform.Windows->MainWindow();
  form.OnClose = nullptr;

  // The show stops, and a transition with it: nothing draws on the surfaces from here on, so the
  // ones the close frees are free to go.
  StopDrawing();
  form.Hide();
  FormHide();
  SetCursorShown(true);

  // A work file the player never writes, removed all the same in case an older player left it.
  if (FPlatform.WorkFolder) {
    RemoveFileQuietly(GetWorkFolder(*FPlatform.WorkFolder) + std::string(kWorkFileData));
  }

  // The mode controller undoes its system-wide changes.
  FScreenSaver.reset();

  const bool fullScreenRan = State.SaverRunning && !State.PreviewMode;
  if (!State.PreviewMode) {
    if (Hooks.DeleteMelodyFile) Hooks.DeleteMelodyFile();
    if (fullScreenRan && Show && !Show->ExitLink.empty() && !FClosedByHost)
      OpenPackageAddress(*FPlatform.Shell, Show->ExitLink);
    if (!State.SaverRunning && CfgBoxVisible) {
      try {
        WriteSettings(*FPlatform.Settings, State.Package.Strings.Strings[kStringSaverName],
                      PanelModel.WrittenSettings());
      } catch (const std::exception& e) {
        // Not handled by the close sequence: reported as the platform reports any error.
        FPlatform.Dialogs->MessageBox(e.what(), State.ApplicationTitle, TMessageIcon::Error);
      }
    }
  }

  if (fullScreenRan && Show) {
    Show->ReleasePictures();
    SecondScreen.reset();
    State.Package.Pictures.clear();
    if (!State.PreviewMode && State.Package.Fixed.ExitBannerPackedSize > 0)
      Show->DisplayExitBanner();
  }
  // Closing the main form ends the program.
  FPlatform.Loop->Terminate();
}

void TSSWindow::CloseFromHost() {
  if (FClosed) return;
  FClosedByHost = true;
  if (Show) {
    // Counted as shown: the host wants the screen back at once.
    Show->ExitBannerShown = true;
    // The same stop as the show's own finish: the animation, and a playing video with its work
    // file.
    try {
      Show->StopGif();
      Show->StopVideo();
    } catch (...) {
    }
  }
  try {
    if (Hooks.StopMedia) Hooks.StopMedia();
  } catch (...) {
    // The host wants us gone: a player that fails to stop does not keep the window open.
  }
  FPlatform.Windows->MainWindow().Close();
}

}  // namespace saver
