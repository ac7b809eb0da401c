#include "app/ss_window.h"

#include <cctype>
#include <cstdio>

#include "draw/colour.h"
#include "package/item_access.h"
#include "pictures/picture_reader.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/message_loop.h"
#include "platform/shell.h"
#include "platform/window.h"
#include "platform/work_folder.h"
#include "transitions/trans_thread.h"

namespace saver {

namespace {
TSSWindow* gMainForm = nullptr;
}  // namespace

TSSWindow* MainForm() { return gMainForm; }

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
      Timer(*platform.Loop, 5000),
      tmrPreviewTrans(*platform.Loop, 200),
      FlashTimer(*platform.Loop, 100),
      GifTimer(*platform.Loop, 1000),
      PresPanelHideTimer(*platform.Loop, 5000),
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
  Timer.OnTimer = [this] { TimerTimer(); };
  GifTimer.OnTimer = [this] { GifTimerTimer(); };
  gMainForm = this;
}

TSSWindow::~TSSWindow() {
  // A transition still running draws on our surfaces and completes into RestartTimer: stop it
  // where it stands and let it end before anything goes.
  FDestroying = true;
  if (TransThread.load() != nullptr) {
    TransAbort = true;
    TransNoFinalCopy = true;
    FPlatform.Loop->EndWorkers();
  }
  if (gMainForm == this) gMainForm = nullptr;
  if (FHookInstalled) FPlatform.Loop->ClearHook();
  FPlatform.Windows->MainWindow().OnClose = nullptr;
}

void TSSWindow::FormCreate() {
  // 1. The mode: a presentation when started by a name ending in ".EXE", else the command line.
  FScreenSaver = std::make_unique<TScreenSaver>(FPlatform, FStart.Args);
  TScreenSaver& ss = *FScreenSaver;
  ss.AutoEnable = false;
  ss.ConfigurationBoxStyle = TConfigBoxStyle::cbsPanel;
  ss.ConfigurationBoxPanel = &CfgBox;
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

  // 2. No task-bar button: the desktop back end gives the window that hint itself.
  // 3. The picture surface covers the screen.
  TRect screen = FPlatform.Windows->ScreenRect();
  IMainWindow& form = FPlatform.Windows->MainWindow();
  form.Surface().SetSize(screen.Width(), screen.Height());

  if (State.SaverRunning) {
    FirstPicture = true;
    if (State.PreviewMode) {
      form.SetColor(kBlack32);
      LoadPreviewImage();
      return;
    }
    FRandom.SetSeed(FPlatform.Clock->TickCount());
    if (!ReadData(false)) {
      FPlatform.Loop->Terminate();
      return;
    }
    if (State.PresentationMode && !State.Package.Fixed.AllowExe) {
      FPlatform.Loop->Terminate();
      return;
    }
    // A package carrying the Flash control: no control exists on this platform, so none is
    // created and Flash items are skipped like pictures that cannot be decoded.
    FPlatform.Loop->SetHook([this](const TInputMessage& msg) { DeactivateScrSaver(msg); });
    FHookInstalled = true;
    std::vector<TRect> monitors = FPlatform.Windows->Monitors();
    State.UseSecondScreen = monitors.size() > 1 && !State.Settings.DisableTwoMonitors;
    if (State.UseSecondScreen) {
      SecondScreen = FPlatform.Windows->CreateForm(monitors[1]);
      SecondScreen->Surface().SetSize(monitors[1].Width(), monitors[1].Height());
      SecondScreen->Show();
    }
    if (!State.Settings.Mute && Hooks.StartMusic) Hooks.StartMusic();
    StartSlideshow();
  } else {
    if (Hooks.PrepareTransitionPreview) Hooks.PrepareTransitionPreview();
  }
}

void TSSWindow::LoadPreviewImage() {
  // The preview needs nothing of the package but its preview picture: the tail is read as at
  // start, and a missing or damaged package leaves the window black.
  if (!FPlatform.WorkFolder) return;
  try {
    TPackage package = ReadPackageTail(FStart.ProgramPath);
    if (package.Fixed.PreviewSize <= 0) return;
    std::string path = GetWorkFolder(*FPlatform.WorkFolder) + std::string(kWorkFilePreview);
    ExtractItem(package, PreviewSource(package), path);
    TBitmap32 picture;
    try {
      picture = LoadPicture(path);
    } catch (...) {
      std::remove(path.c_str());
      throw;
    }
    std::remove(path.c_str());
    ISurface& surface = FPlatform.Windows->MainWindow().Surface();
    TRect area = FPlatform.Windows->MainWindow().Bounds();
    surface.SetSize(area.Width(), area.Height());
    surface.Bitmap().DrawScaled(surface.Bitmap().BoundsRect(), picture.BoundsRect(), picture);
    surface.Repaint();
  } catch (...) {
  }
}

void TSSWindow::FormShow() { ReferencePoint = FPlatform.Windows->CursorPos(); }

void TSSWindow::FormHide() {
  if (FHookInstalled) {
    FPlatform.Loop->ClearHook();
    FHookInstalled = false;
  }
}

void TSSWindow::ScreenSaverMainSaverActive(TScreenSaver&) { State.SaverRunning = true; }

void TSSWindow::ScreenSaverPreviewActive(TScreenSaver& ss) {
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

void TSSWindow::Suspend() {
  SuspendedFlag = true;
  Timer.SetEnabled(false);
}

void TSSWindow::Resume() {
  Timer.SetEnabled(true);
  SuspendedFlag = false;
}

void TSSWindow::FormClose() {
  // 1. Once only, whatever asks for the close.
  if (FClosed) return;
  FClosed = true;
  IMainWindow& form = FPlatform.Windows->MainWindow();
  form.OnClose = nullptr;

  // 2.
  TransAbort = true;
  Timer.SetEnabled(false);
  form.Hide();
  FormHide();
  SetCursorShown(true);

  // 3. A work file the player never writes, removed as the original did.
  if (FPlatform.WorkFolder) {
    std::string path = GetWorkFolder(*FPlatform.WorkFolder) + std::string(kWorkFileData);
    std::remove(path.c_str());
  }

  // 4. The mode controller undoes its system-wide changes.
  FScreenSaver.reset();

  // 5.
  bool fullScreenRan = State.SaverRunning && !State.PreviewMode;
  if (!State.PreviewMode) {
    if (Hooks.DeleteMelodyFile) Hooks.DeleteMelodyFile();
    if (fullScreenRan && !ExitLink.empty() && !FClosedByHost) FPlatform.Shell->OpenAddress(ExitLink);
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

  // 6.
  if (fullScreenRan) {
    StopGif();
    BackgroundBitmap = TBitmap32();
    GifBackground = TBitmap32();
    BackgroundPicture.reset();
    LogoBitmap = TBitmap32();
    DecodedPicture = TBitmap32();
    CurrentMask.reset();
    SecondScreen.reset();
    State.Package.Pictures.clear();
    if (!State.PreviewMode && State.Package.Fixed.ExitBannerPackedSize > 0 && !TransRunning)
      DisplayExitBanner();
  }
  // Closing the main form ends the program.
  FPlatform.Loop->Terminate();
}

void TSSWindow::CloseFromHost() {
  if (FClosed) return;
  FClosedByHost = true;
  // Counted as shown: the completion of a running transition asks for the banner again.
  ExitBannerShown = true;
  if (TransRunning) TransNoFinalCopy = true;
  try {
    StopGif();
    if (Hooks.StopMedia) Hooks.StopMedia();
  } catch (...) {
    // The host wants us gone: a player that fails to stop does not keep the window open.
  }
  FPlatform.Windows->MainWindow().Close();
}

}  // namespace saver
