// Whole-program start-up on the headless back end: modes, the package reader's failure path,
// settings over package defaults, presentation mode, and the close sequence.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/application.h"
#include "app/program_info.h"
#include "app/screen_saver.h"
#include "backends/headless/headless_platform.h"
#include "package/item_access.h"
#include "package/package_writer.h"
#include "settings/settings.h"
#include "support/temp_folder.h"
#include "text/windows1252.h"

namespace saver {
namespace {

namespace fs = std::filesystem;

// Builds small saver files in a fresh temporary folder, starts the program on them in one process,
// and checks what the headless platform recorded: window shape, dialogs, cursor count, settings
// and exit status. A test first adjusts the manifest, hooks or store, since Build packs the
// manifest as it stands and Run passes the hooks and store on. Run then makes a new platform and
// drives the whole program, leaving the platform in the fixture for inspection. Tests that must
// prepare the platform first, or look inside the window, construct TSSWindow themselves and call
// FormCreate. The store belongs to the fixture, so settings carry over between runs within one
// test.
class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir / "work");
    player = dir / "player";
    // The player is plain filler, as it is never executed here. It has no package at its end, so
    // it also serves as the broken program in the tests of the package message.
    std::ofstream(player, std::ios::binary) << std::string(4096, '\x7f');
    manifest = DefaultManifest();
    manifest.Strings.Strings[kStringSaverName] = "My Screen Saver";
    // The length is given explicitly because these are raw bytes, not text; later tests expect the
    // same three back as the Effect setting.
    manifest.Strings.Strings[kStringEffectSelection] = std::string("\x01\x05\x78", 3);
    // The package default. A stored 12 must win over it, and closing the configuration with
    // nothing stored must write this 7.
    manifest.Fixed.Seconds = 7;
    manifest.Fixed.AllowExe = 1;
  }

  // Packs the manifest as it is at the time of the call, so changes made afterwards do not reach
  // the file. Calls without a name write to the same path.
  fs::path Build(const std::string& name = "saver.scr") {
    fs::path out = dir / name;
    BuildSaver(manifest, player, out);
    return out;
  }

  // Runs the program as started by `invoked` with `args`; `hooks` are the subsystems present.
  int Run(const fs::path& program, std::vector<std::string> args, std::string invoked = "") {
    THeadlessOptions options;
    options.WorkFolder = (dir / "work").string();
    // A new platform for each run means recorded dialogs and window state start empty, so a test
    // may call Run in a loop and still expect exactly one dialog.
    platform = std::make_unique<THeadlessPlatform>(options);
    // Puts the fixture's store in place of the platform's own, so a test can store values before
    // the run and look for keys after it.
    platform->Services().Settings = &store;
    platform->Services().ConfigPanelMissing = panelMissing;
    // The file to read and the name it was started by are separate: the name decides on
    // presentation mode, so a package in saver.scr can be started as Show.EXE without a second
    // file.
    TStartInfo start{program.string(), invoked.empty() ? program.string() : invoked, args};
    TRandom random(42);
    return RunSaver(platform->Services(), start, random, hooks);
  }

  testing::TTempFolder folder{"startup-"};
  // Initialised from folder, so it has to be declared after it.
  fs::path dir = folder.Path(), player;
  TManifest manifest;
  TSaverHooks hooks;
  TMemorySettingsStore store;
  const char* panelMissing = nullptr;  // the platform's reason for having no panel
  // Declared after the store, and so destroyed before it, because the platform's services hold a
  // pointer to that store.
  std::unique_ptr<THeadlessPlatform> platform;
};

TEST(ModeLetterTest, FromTheFirstArgument) {
  struct Case {
    std::vector<std::string> args;
    std::string letter;
  };
  // The letter is the character after the leading sign, in upper case, and what follows it is
  // ignored: "/s:1" gives S. No arguments, or a lone slash, give an empty string.
  const std::vector<Case> cases = {{{"/s"}, "S"},      {{"-S"}, "S"},       {{"/s:1"}, "S"},
                                   {{"/c:1234"}, "C"}, {{"/p", "1"}, "P"},  {{"/a", "9"}, "A"},
                                   {{}, ""},           {{"/"}, ""},         {{"-x"}, "X"}};
  for (const Case& c : cases) EXPECT_EQ(TScreenSaver::ModeLetter(c.args), c.letter);
}

// The handle comes from the second argument, which must be a number as a whole: 0x1a is 16 + 10 =
// 26, while "12ab" gives nothing rather than 12.
TEST(ModeLetterTest, HandleArgumentIsDecimalOrHex) {
  EXPECT_EQ(TScreenSaver::HandleArgument({"/p", "1234"}), 1234u);
  EXPECT_EQ(TScreenSaver::HandleArgument({"/p", "0x1a"}), 26u);
  EXPECT_EQ(TScreenSaver::HandleArgument({"/p", "12ab"}), std::nullopt);
  // A handle joined to the letter is not looked for, although ModeLetter still reads the letter
  // from such an argument.
  EXPECT_EQ(TScreenSaver::HandleArgument({"/p:1234"}), std::nullopt);
  // Too large for 64 bits, so the result is empty rather than a wrapped or clamped handle.
  EXPECT_EQ(TScreenSaver::HandleArgument({"/p", "99999999999999999999999"}), std::nullopt);
}

TEST_F(StartupTest, FullScreenReadsThePackageAndShapesTheWindow) {
  std::vector<std::string> calls;
  hooks.PreparePlaylist = [&] { calls.push_back("playlist"); };
  // The running state has to be checked from inside a hook, because by the time Run returns the
  // closing steps have already undone it.
  hooks.StartMusic = [&] {
    calls.push_back("music");
    auto& main = platform->Windows.Main();
    EXPECT_EQ(main.Shape(), TWindowShape::FullScreen);
    EXPECT_TRUE(main.Borderless);
    EXPECT_TRUE(main.StayOnTop);
    EXPECT_EQ(main.Caption, "My Screen Saver");
    EXPECT_TRUE(platform->Windows.ScreenSaverRunning);
    // The count works like a balance of show and hide calls: the cursor is visible at zero or
    // above, so -1 is hidden by one call.
    EXPECT_EQ(platform->Windows.CursorShowCount, -1);
    EXPECT_TRUE(platform->Loop.HasHook());
    // The system may not start a screen saver over this one; other commands pass.
    EXPECT_FALSE(main.DeliverSystemCommand(SC_SCREENSAVE));
    EXPECT_TRUE(main.DeliverSystemCommand(0xF060));
  };
  Run(Build(), {"/s"});
  EXPECT_TRUE(platform->Dialogs.Shown.empty());
  // Besides the order, this proves that the music hook ran at all; otherwise its expectations
  // would have been skipped silently.
  EXPECT_EQ(calls, (std::vector<std::string>{"playlist", "music"}));
  // Leaving undoes the system-wide changes.
  EXPECT_FALSE(platform->Windows.ScreenSaverRunning);
  EXPECT_GE(platform->Windows.CursorShowCount, 0);
}

TEST_F(StartupTest, AFileWithoutAPackageStopsWithThePackageMessage) {
  hooks.ShowConfigPanel = [] {};  // configuration reads the package for its panel
  for (std::vector<std::string> args : {std::vector<std::string>{"/s"}, {"/c"}, {}}) {
    bool slideshow = false;
    // Set again on each pass because it captures that pass's own flag by reference.
    hooks.StartMusic = [&] { slideshow = true; };
    EXPECT_EQ(Run(player, args), 1);
    ASSERT_EQ(platform->Dialogs.Shown.size(), 1u);
    EXPECT_EQ(platform->Dialogs.Shown[0].Text, PackageMessage("System"));
    EXPECT_EQ(platform->Dialogs.Shown[0].Caption, "Screen Saver");
    EXPECT_EQ(platform->Dialogs.Shown[0].Icon, TMessageIcon::Error);
    EXPECT_TRUE(platform->Loop.Terminated());
    EXPECT_FALSE(slideshow);
  }
}

TEST_F(StartupTest, WhereNoSystemReportKeepsItTheMessageBoxShowsTheReasonBelowThePackageMessage) {
  hooks.ShowConfigPanel = [] {};
  // Each accented letter is two bytes in UTF-8 but one in Windows-1252, so the name shows which
  // encoding each output uses.
  fs::path program = dir / "r\xC3\xA9sum\xC3\xA9.scr";
  fs::copy_file(player, program);
  THeadlessOptions options;
  options.WorkFolder = (dir / "work").string();
  platform = std::make_unique<THeadlessPlatform>(options);
  platform->Services().Settings = &store;
  // Must be set before start-up, which is why this test does not use Run: that would create its
  // own platform.
  platform->Dialogs.ShowReasons = true;
  TRandom random(42);
  ::testing::internal::CaptureStderr();
  TSSWindow window(platform->Services(), TStartInfo{program.string(), program.string(), {"/s"}}, random, hooks);
  window.FormCreate();
  // The capture ends before the assertions, so that their own messages reach the real standard
  // error.
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(window.ExitStatus(), 1);
  ASSERT_EQ(platform->Dialogs.Shown.size(), 1u);
  // The package's own text, then the reason standard error gets, in the code page of the box.
  const std::string reason = "no package at the end of " + program.string();
  // Standard error keeps the path in UTF-8, while the box below gets it converted.
  EXPECT_EQ(said, program.string() + ": " + reason + "\n");
  EXPECT_EQ(platform->Dialogs.Shown[0].Text,
            PackageMessage("System") + "\r\n\r\n" + EncodeWindows1252Lossy(reason));
  EXPECT_NE(platform->Dialogs.Shown[0].Text.find("r\xE9sum\xE9.scr"), std::string::npos);
}

TEST_F(StartupTest, ACorruptPackageStopsWithThePackageMessage) {
  fs::path program = Build();
  // PackageSize (the first field of the record 230 bytes before the end) larger than the file.
  std::fstream f(program, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(-230, std::ios::end);
  // Read low byte first, these are 0x7FFFFFFF, or 2147483647, the largest positive signed 32-bit
  // value.
  const char huge[4] = {'\xff', '\xff', '\xff', '\x7f'};
  f.write(huge, 4);
  // Closing flushes the change to disk before the program opens the file.
  f.close();
  Run(program, {"/s"});
  ASSERT_EQ(platform->Dialogs.Shown.size(), 1u);
  EXPECT_EQ(platform->Dialogs.Shown[0].Text, PackageMessage("System"));
}

TEST_F(StartupTest, StoredSettingsOverrideThePackageDefaults) {
  std::string key = SettingsKeyPath("My Screen Saver");
  store.OpenKey(key, true)->WriteInteger("Seconds", 12);
  THeadlessOptions options;
  options.WorkFolder = (dir / "work").string();
  THeadlessPlatform p(options);
  p.Services().Settings = &store;
  TRandom random(1);
  std::string effectRead;
  // The hook needs the window, but the hooks are an argument of its constructor. The pointer is
  // captured by reference and filled in before FormCreate, which is when the hook runs.
  TSSWindow* self = nullptr;
  hooks.StartMusic = [&] { effectRead = self->State.Settings.Effect; };
  TSSWindow window(p.Services(), TStartInfo{Build().string(), "saver.scr", {"/s"}}, random, hooks);
  self = &window;
  window.FormCreate();
  EXPECT_EQ(window.State.Settings.Seconds, 12);
  // Read from the package's text 16; the slideshow then clears it in memory, having no pictures
  // to change between.
  EXPECT_EQ(effectRead, std::string("\x01\x05\x78", 3));
  EXPECT_EQ(window.State.Settings.Effect, "");
  ASSERT_TRUE(window.Show);
  // The stored 12 seconds in milliseconds; the package's own 7 would give 7000.
  EXPECT_EQ(window.Show->Timer.Interval(), 12000);
}

TEST_F(StartupTest, AValueOfTheWrongTypeFailsReading) {
  // The value is read as an integer, so text under this name makes the read fail, and start-up
  // then stops just as it does for a bad package.
  store.OpenKey(SettingsKeyPath("My Screen Saver"), true)->WriteString("Seconds", "ten");
  Run(Build(), {"/s"});
  ASSERT_EQ(platform->Dialogs.Shown.size(), 1u);
  EXPECT_EQ(platform->Dialogs.Shown[0].Text, PackageMessage("System"));
  // The general caption is used although the package built here names the saver "My Screen Saver".
  EXPECT_EQ(platform->Dialogs.Shown[0].Caption, "Screen Saver");
}

TEST_F(StartupTest, PresentationWithoutPermissionEndsSayingWhyOnStandardError) {
  manifest.Fixed.AllowExe = 0;
  bool slideshow = false;
  hooks.StartMusic = [&] { slideshow = true; };
  ::testing::internal::CaptureStderr();
  // The extension is matched whatever its case, and the presentation check comes before the "/c"
  // argument, so no configuration opens. The message starts with the invoked name, not the path of
  // the file.
  EXPECT_EQ(Run(Build(), {"/c"}, "/usr/local/bin/Show.EXE"), 1);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(said, "/usr/local/bin/Show.EXE: this saver's package does not allow it to run as a presentation (a copy "
                  "whose name ends in .exe); it runs as a screen saver under another name\n");
  EXPECT_TRUE(platform->Dialogs.Shown.empty());
  EXPECT_FALSE(slideshow);
  EXPECT_TRUE(platform->Loop.Terminated());
}

TEST_F(StartupTest, PresentationIgnoresTheCommandLineAndEndsByEscapeOnly) {
  store.OpenKey(SettingsKeyPath("My Screen Saver"), true)->WriteInteger("ExitKeyboard", 1);
  THeadlessOptions options;
  options.WorkFolder = (dir / "work").string();
  THeadlessPlatform p(options);
  p.Services().Settings = &store;
  TRandom random(3);
  // The name show.exe alone selects the presentation, for the file itself is saver.scr; under that
  // name "/c" would open the configuration.
  TSSWindow window(p.Services(), TStartInfo{Build().string(), "show.exe", {"/c"}}, random);
  window.FormCreate();
  EXPECT_TRUE(window.State.PresentationMode);
  EXPECT_TRUE(window.State.SaverRunning);
  EXPECT_EQ(p.Windows.Main().Shape(), TWindowShape::FullScreen);
  EXPECT_FALSE(window.State.Settings.ExitKeyboard);
  EXPECT_FALSE(window.State.Settings.ExitMouseMove);
  EXPECT_FALSE(window.State.Settings.ExitMouseButton);
  EXPECT_TRUE(window.State.Settings.ExitESC);
  // Only the running saver changes: the stored value stays.
  EXPECT_EQ(store.OpenKey(SettingsKeyPath("My Screen Saver"), false)->ReadInteger("ExitKeyboard"), 1);
  // A presentation never asks for a password.
  p.Password.Enabled = true;
  // The only answer on hand is a refusal, so the call below can return true only if nobody was
  // asked.
  p.Password.Answers = {false};
  EXPECT_TRUE(window.ScreenSaver()->VerifyPassword());
}

TEST_F(StartupTest, PreviewParentsIntoTheHostAndReadsNoSettings) {
  // The same ill-typed value stops a full-screen start with a dialog. A preview that shows none
  // has therefore not read the settings.
  store.OpenKey(SettingsKeyPath("My Screen Saver"), true)->WriteString("Seconds", "ten");
  bool music = false;
  hooks.StartMusic = [&] { music = true; };
  Run(Build(), {"/p", "1234"});
  EXPECT_EQ(platform->Windows.Main().Shape(), TWindowShape::Preview);
  EXPECT_EQ(platform->Windows.Main().PreviewParent, 1234u);
  EXPECT_EQ(platform->Windows.Main().Bounds(), (TRect{0, 0, 152, 112}));
  EXPECT_FALSE(music);
  EXPECT_TRUE(platform->Dialogs.Shown.empty());
}

TEST_F(StartupTest, APreviewWhoseWindowIsGoneEndsAtOnceWithAFailure) {
  fs::path program = Build();
  THeadlessOptions options;
  options.WorkFolder = (dir / "work").string();
  platform = std::make_unique<THeadlessPlatform>(options);
  // Simulates a host window that has gone by the time the preview starts. It has to be set before
  // FormCreate, which attempts the parenting.
  platform->Windows.Main().PreviewHostValid = false;
  TRandom random(42);
  TSSWindow window(platform->Services(), TStartInfo{program.string(), "saver.scr", {"/p", "4660"}}, random, hooks);
  window.FormCreate();
  EXPECT_TRUE(platform->Loop.Terminated());
  EXPECT_EQ(window.ExitStatus(), 1);
  EXPECT_NE(platform->Windows.Main().Shape(), TWindowShape::Preview);
}

TEST(InformationRequestTest, HelpAndVersionComeBeforeTheModeLetter) {
  // An empty optional becomes an empty text, in which the search fails, so a missing answer fails
  // the test instead of throwing.
  EXPECT_NE(InformationRequest({"--help"}).value_or("").find("/p ID"), std::string::npos);
  EXPECT_NE(InformationRequest({"-h"}), std::nullopt);
  EXPECT_EQ(InformationRequest({"--version"}), std::string("saver ") + kProgramVersion + "\n");
  // Everything else keeps its meaning, unknown letters included.
  for (std::vector<std::string> args : {std::vector<std::string>{}, {"/x"}, {"/c"}, {"/s", "--help"}, {"help"}})
    EXPECT_EQ(InformationRequest(args), std::nullopt);
}

// The letter is still P, but HandleArgument finds no second argument, so there is no host to
// parent into.
TEST_F(StartupTest, PreviewWithTheHandleInTheSameArgumentIsNotParented) {
  Run(Build(), {"/p:1234"});
  EXPECT_NE(platform->Windows.Main().Shape(), TWindowShape::Preview);
}

TEST_F(StartupTest, ConfigurationFormsAndOtherLettersOpenThePanel) {
  for (std::vector<std::string> args :
       {std::vector<std::string>{"/c"}, {"/c:1234"}, {"/x"}, {}}) {
    // Counted afresh for each argument list, so a panel opened twice in one run would show up as
    // 2.
    int panels = 0, forms = 0;
    hooks.ShowConfigPanel = [&] { ++panels; };
    hooks.CreatePanelForms = [&] { ++forms; };
    Run(Build(), args);
    EXPECT_EQ(platform->Windows.Main().Shape(), TWindowShape::ConfigDialog);
    EXPECT_EQ(panels, 1);
    EXPECT_EQ(forms, 1);
  }
}

TEST_F(StartupTest, WithoutAPanelConfigurationShowsTheNoticeAndWritesNothing) {
  for (std::vector<std::string> args : {std::vector<std::string>{"/c"}, {}, {"/x"}}) {
    // With no ShowConfigPanel hook set, the notice takes the panel's place. That counts as a
    // normal end, so the status is 0, not 1.
    EXPECT_EQ(Run(Build(), args), 0);
    ASSERT_EQ(platform->Dialogs.Shown.size(), 1u);
    EXPECT_EQ(platform->Dialogs.Shown[0].Text, "This screen saver has no options that you can set.");
    EXPECT_EQ(platform->Dialogs.Shown[0].Icon, TMessageIcon::Information);
    EXPECT_TRUE(platform->Loop.Terminated());
    EXPECT_FALSE(store.KeyExists(SettingsKeyPath("My Screen Saver")));
  }
}

TEST_F(StartupTest, APlatformThatLacksThePanelSaysWhyInTheNotice) {
  // Run hands this to the platform's services, where it replaces the standard notice text.
  panelMissing = "The settings need a toolkit this system does not have.";
  EXPECT_EQ(Run(Build(), {"/c"}), 0);
  ASSERT_EQ(platform->Dialogs.Shown.size(), 1u);
  EXPECT_EQ(platform->Dialogs.Shown[0].Text, panelMissing);
  EXPECT_FALSE(store.KeyExists(SettingsKeyPath("My Screen Saver")));
  // Where the panel is there, the reason is never shown.
  hooks.ShowConfigPanel = [] {};
  Run(Build(), {"/c"});
  // Counts only the second run, since Run made a new platform for it.
  EXPECT_EQ(platform->Dialogs.Shown.size(), 0u);
}

TEST_F(StartupTest, ClosingTheConfigurationWritesAllSixteenValues) {
  THeadlessOptions options;
  options.WorkFolder = (dir / "work").string();
  // This platform keeps its own settings store, which starts without the saver's key; the
  // fixture's store is not connected.
  THeadlessPlatform p(options);
  TRandom random(3);
  fs::path program = Build();
  {
    TSaverHooks panel;
    panel.ShowConfigPanel = [] {};
    TSSWindow window(p.Services(), TStartInfo{program.string(), "saver.scr", {"/c"}}, random, panel);
    window.FormCreate();
    // Opening the panel writes nothing; the values are stored only when the main window closes.
    EXPECT_FALSE(p.Settings.KeyExists(SettingsKeyPath("My Screen Saver")));
    p.Windows.Main().Close();
  }
  auto key = p.Settings.OpenKey(SettingsKeyPath("My Screen Saver"), false);
  ASSERT_TRUE(key);
  EXPECT_EQ(key->ValueNames().size(), 16u);
  // Nothing was stored beforehand, so the values written are the package's defaults, here the 7
  // from SetUp.
  EXPECT_EQ(key->ReadInteger("Seconds"), 7);
  EXPECT_EQ(key->ReadString("Effect"), std::string("\x01\x05\x78", 3));
  EXPECT_TRUE(p.Loop.Terminated());
}

TEST_F(StartupTest, CloseSequenceOfAFullScreenRun) {
  THeadlessOptions options;
  options.WorkFolder = (dir / "work").string();
  THeadlessPlatform p(options);
  TRandom random(3);
  // A leftover working file, planted so that its removal on closing can be seen.
  std::ofstream(dir / "work" / std::string(kWorkFileData)) << "x";
  TSSWindow window(p.Services(), TStartInfo{Build().string(), "saver.scr", {"/s"}}, random);
  window.FormCreate();
  // Set after FormCreate, once the slideshow exists, and read when the window closes.
  window.Show->ExitLink = "https://example.org/bye";
  p.Windows.Main().Close();
  p.Windows.Main().Close();  // a second close does not run the sequence again
  EXPECT_FALSE(fs::exists(dir / "work" / std::string(kWorkFileData)));
  // Exactly one entry: the link was not opened again by the second close.
  EXPECT_EQ(p.Shell.Opened, (std::vector<std::string>{"https://example.org/bye"}));
  EXPECT_GE(p.Windows.CursorShowCount, 0);  // shown again
  EXPECT_FALSE(p.Windows.ScreenSaverRunning);
  // Unlike closing the configuration, ending a full-screen run leaves the stored settings
  // untouched.
  EXPECT_FALSE(p.Settings.KeyExists(SettingsKeyPath("My Screen Saver")));
}

TEST_F(StartupTest, PasswordModeRunsTheChangeDialogAndEnds) {
  Run(Build(), {"/a", "77"});
  // The 77 from the second argument reaches the dialog as its parent handle, by the same route as
  // a preview's host.
  EXPECT_EQ(platform->Password.ChangeDialogs, (std::vector<uint64_t>{77}));
  EXPECT_EQ(platform->Windows.Main().Shape(), TWindowShape::Minimized);
  EXPECT_TRUE(platform->Loop.Terminated());
}

TEST_F(StartupTest, ARefusedPasswordHidesTheCursorAgain) {
  THeadlessOptions options;
  options.WorkFolder = (dir / "work").string();
  THeadlessPlatform p(options);
  TRandom random(3);
  TSSWindow window(p.Services(), TStartInfo{Build().string(), "saver.scr", {"/s"}}, random);
  window.FormCreate();
  p.Password.Enabled = true;
  // Answers are used in order: the first check is refused, the second accepted.
  p.Password.Answers = {false, true};
  EXPECT_FALSE(window.ScreenSaver()->VerifyPassword());
  // A refusal returns the count to -1 because the saver goes on running; an accepted password
  // leaves it at 0, with the cursor visible.
  EXPECT_EQ(p.Windows.CursorShowCount, -1);
  EXPECT_TRUE(window.ScreenSaver()->VerifyPassword());
  EXPECT_EQ(p.Windows.CursorShowCount, 0);
  // Both answers are used up by now, so this check has to succeed without asking.
  p.Password.Enabled = false;
  EXPECT_TRUE(window.ScreenSaver()->VerifyPassword());
}

TEST_F(StartupTest, RandomColoursAreDrawnFromTheRunsGenerator) {
  manifest.Fixed.RandomColors = 1;
  manifest.Fixed.RandomGradient = 1;
  // A known starting colour, so the last check can tell that a drawn one replaced it.
  manifest.Fixed.BackColor1 = 0x123456;
  THeadlessOptions options;
  options.WorkFolder = (dir / "work").string();
  fs::path program = Build();
  std::vector<TSCFixedSizeInfo> runs;
  for (int i = 0; i < 2; ++i) {
    // Platform and generator are both new in each pass, so equal results cannot come from state
    // left by the first.
    THeadlessPlatform p(options);
    TRandom random(0);
    TSSWindow window(p.Services(), TStartInfo{program.string(), "saver.scr", {"/s"}}, random);
    window.FormCreate();
    // Copied out because the window and its state are gone at the end of the pass.
    runs.push_back(window.State.Package.Fixed);
    // The window colour must be taken after the draw, or it would still hold the manifest's
    // colour.
    EXPECT_EQ(window.State.WindowColor, window.State.Package.Fixed.BackColor1);
    EXPECT_GE(runs.back().GradientStyle, 1);
    EXPECT_LE(runs.back().GradientStyle, 8);
  }
  // The same virtual clock seeds the same run.
  EXPECT_EQ(runs[0].BackColor1, runs[1].BackColor1);
  EXPECT_EQ(runs[0].BackColor2, runs[1].BackColor2);
  // Only the low 24 bits, the colour itself, are compared, so a difference in the top byte alone
  // would not pass for a new colour.
  EXPECT_NE(runs[0].BackColor1 & 0xFFFFFF, 0x123456);
}

}  // namespace
}  // namespace saver
