// A configuration run on the headless back end with a panel view: what the panel is built from
// (translated captions, the package's layout facts, the banner), what the user's changes and
// buttons do, and the settings and playlist written when it closes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/application.h"
#include "backends/headless/headless_config_view.h"
#include "backends/headless/headless_platform.h"
#include "package/package_writer.h"
#include "settings/settings.h"
#include "sound/own_playlist.h"
#include "support/saver_fixture.h"

namespace saver {
namespace {

namespace fs = std::filesystem;

// Each test edits the manifest first, then calls Run, because Run builds the package from the
// manifest as it stands at that moment. The results are read afterwards from the view, the
// platform and the settings store.
class ConfigPanel : public testing::TSaverTest {
 protected:
  void SetUp() override {
    TSaverTest::SetUp();
    // The name is also the panel's title and part of the settings and playlist key paths, so the
    // lookups in the tests must use the same text.
    Manifest.Strings.Strings[kStringSaverName] = "Panel Saver";
    Manifest.Fixed.Seconds = 7;
  }

  // Runs "/c" with the view; `user` acts once the panel is shown, before the loop runs.
  void Run(const std::function<void()>& user) {
    const fs::path program = Build("panel.scr");
    NewPlatform();
    // The view has to be in the services before FormCreate, which already shows the panel: the
    // count is checked right after it.
    Platform->Services().ConfigPanel = &view;
    TRandom random(1);
    TSSWindow window(Platform->Services(), TStartInfo{program.string(), program.string(), {"/c"}}, random);
    window.FormCreate();
    // A failed ASSERT leaves only this helper. The user's actions are then skipped, but the checks
    // in the test body still run.
    ASSERT_EQ(view.Shown, 1);
    user();
    Platform->Loop.RunUntil(Platform->Clock.NowMs() + 2000);
    // Tests whose user never presses Close end here, so the closing work, such as writing the
    // settings, happens for them too.
    if (!window.Closed()) Platform->Windows.Main().Close();
  }

  // A member rather than a local of Run, so that what the panel was given can still be read after
  // the window is destroyed.
  THeadlessConfigView view;
};

// The steps of Run are repeated by hand here, since Run insists that the panel was shown.
TEST_F(ConfigPanel, WhileAnotherRunShowsTheSaversPanelNoneShowsAndNothingIsWritten) {
  const fs::path program = Build("panel.scr");
  NewPlatform();
  Platform->Services().ConfigPanel = &view;
  view.OtherPanel = true;
  TRandom random(1);
  ::testing::internal::CaptureStderr();
  TSSWindow window(Platform->Services(), TStartInfo{program.string(), program.string(), {"/c"}}, random);
  window.FormCreate();
  Platform->Loop.RunUntil(Platform->Clock.NowMs() + 500);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(view.Claimed, std::vector<std::string>{"Panel Saver"});
  EXPECT_EQ(view.Shown, 0);
  EXPECT_TRUE(Platform->Loop.Terminated());
  EXPECT_EQ(window.ExitStatus(), 0);
  EXPECT_NE(said.find("the settings of this saver are open in another window"), std::string::npos) << said;
  // Even an explicit FormClose must write nothing. The key is opened without creating it, so a
  // null result proves that it never existed.
  window.FormClose();
  EXPECT_EQ(Store.OpenKey(SettingsKeyPath("Panel Saver"), false), nullptr) << "the settings were written";
}

TEST_F(ConfigPanel, ShowsTranslatedCaptionsAndThePackagesLayout) {
  // A line without an equals sign heads a section. The Close line under Other must lose to the one
  // under Screen Saver, so the button reads Schliessen.
  Manifest.Strings.Strings[kStringTranslations] = "Other\r\nClose=Nope\r\nScreen Saver\r\n&Mute sounds=&Stumm\r\nClose=Schliessen\r\n";
  Manifest.Strings.Strings[kStringWebPage] = "example.org/saver";
  Manifest.Fixed.AllowOwnPlaylist = 0;
  Manifest.Fixed.HideSoundPage = 1;
  Run([] {});
  EXPECT_EQ(view.Spec.Title, "Panel Saver");
  EXPECT_EQ(view.Spec.Captions.at("cbMute"), "&Stumm");
  EXPECT_EQ(view.Spec.Captions.at("btnClose"), "Schliessen");
  EXPECT_EQ(view.Spec.EffectNames.size(), 120u);
  EXPECT_TRUE(view.Spec.Layout.WebsiteVisible);
  EXPECT_FALSE(view.Spec.Layout.BannerVisible);
  EXPECT_EQ(view.Spec.Layout.HeightReduction, 84);
  EXPECT_FALSE(view.Spec.Layout.PageVisible[size_t(TPanelPage::tsSound)]);
  EXPECT_FALSE(view.Spec.Layout.PlaylistChoiceVisible);
  // No settings are stored yet, so the model starts from the package's own 7 seconds.
  EXPECT_EQ(view.Model->Seconds(), 7);
  // The preview image holds the second sample picture, 119 x 95.
  EXPECT_EQ(view.Preview.Canvas().Width(), 119);
  EXPECT_EQ(view.Preview.Canvas().Height(), 95);
}

TEST_F(ConfigPanel, TheUsersChangesAreWrittenWhenThePanelCloses) {
  Run([this] {
    view.Model->SetSeconds(33);
    view.Model->Click(TPanelCheckBox::cbExitMouseMove);
    // Clearing all effects first makes row 4 the only one checked, whatever the defaults were.
    view.Model->btnSelectNoneClick();
    view.Model->Effects().SetChecked(4, true);
    view.SelectedRow = 4;
    view.Events.EffectsClick();
    view.Events.CloseClick();
  });
  EXPECT_FALSE(view.Visible && Platform->Windows.Main().Visible());
  auto key = Store.OpenKey(SettingsKeyPath("Panel Saver"), false);
  ASSERT_TRUE(key);
  EXPECT_EQ(key->ReadInteger("Seconds"), 33);
  EXPECT_FALSE(key->ReadBool("ExitMouseMove"));
  // The effect is stored as a raw byte, the row plus one: row 4 gives the single byte 5.
  EXPECT_EQ(key->ReadString("Effect"), std::string("\x05", 1));
  EXPECT_TRUE(Platform->Loop.Terminated());
}

TEST_F(ConfigPanel, ButtonsOpenTheAddressesTheAboutFormAndThePlaylistEditor) {
  Manifest.Strings.Strings[kStringWebPage] = "Example.org/saver";
  Manifest.Strings.Strings[kStringAboutText] = "Version 2";
  Manifest.Strings.Strings[kStringBannerAddress] = "https://example.org/banner";
  Store.OpenKey(PlaylistKeyPath("Panel Saver"), true)->WriteString("item0", "/music/old.mid");
  // The callback plays the user inside the editor. The rows become old.mid, a.wav and b.mp3, then
  // row 0 is deleted, which leaves the two added files to be saved.
  view.OnPlaylistEditor = [](TPlaylistEditorModel& editor) {
    EXPECT_EQ(editor.Rows(), std::vector<std::string>{"/music/old.mid"});
    editor.btnMelodyAddClick({"/music/a.wav", "/music/b.mp3"});
    editor.Select(0);
    editor.btnMelodyDeleteClick();
  };
  Run([this] {
    view.Events.BannerClick();
    view.Events.WebsiteClick();
    view.Events.AboutClick();
    view.Events.PlaylistEditorClick();
  });
  EXPECT_EQ(Platform->Shell.Opened,
            (std::vector<std::string>{"https://example.org/banner", "http://Example.org/saver"}));
  EXPECT_EQ(view.AboutShown, 1);
  EXPECT_EQ(view.About.Title, "Panel Saver");
  EXPECT_EQ(view.About.Text, "Version 2");
  EXPECT_EQ(view.About.Link, "http://Example.org/saver");  // the Website button's prefix stays
  EXPECT_EQ(view.EditorSpec.Captions.at("btnMelodyAdd"), "Add");
  EXPECT_EQ(LoadCustomPlayListNoWindow(Store, "Panel Saver"), (std::vector<std::string>{"/music/a.wav", "/music/b.mp3"}));
}

// The package's addresses are outside text: a web page keeps its own scheme, and a program, a
// file or another kind of address is never opened.
TEST_F(ConfigPanel, OnlyWebAndMailAddressesOpenAndAWebPageKeepsItsScheme) {
  Manifest.Strings.Strings[kStringWebPage] = "https://example.org/beach";
  Manifest.Strings.Strings[kStringBannerAddress] = "C:\\windows\\system32\\winver.exe";
  Run([this] {
    view.Events.BannerClick();
    view.Events.WebsiteClick();
    view.Events.AboutClick();
    // The link belongs to the About form, so this click works only after AboutClick has filled it
    // in.
    view.About.LinkClick();
  });
  // Both entries are the web page, one from the button and one from the About link. The banner's
  // click adds none, because its address is a program path.
  EXPECT_EQ(Platform->Shell.Opened,
            (std::vector<std::string>{"https://example.org/beach", "https://example.org/beach"}));
}

}  // namespace
}  // namespace saver
