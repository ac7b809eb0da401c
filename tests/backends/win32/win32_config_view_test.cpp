// The configuration panel of the Windows back end on real windows: the main form in its
// configuration shape hosting the panel's controls with their captions, the user's clicks and
// keys going into the settings model and the controls showing it again, the events reaching the
// loop, the preview's picture, and the modal About form and playlist editor.
#include "backends/win32/windows_api.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "backends/win32/gdi_dib.h"
#include "backends/win32/win32_config_view.h"
#include "backends/win32/win32_events.h"
#include "backends/win32/win32_windows.h"
#include "backends/win32/windows_text.h"
#include "runtime/message_loop.h"
#include "runtime/steady_clock.h"
#include "transitions/effect_table.h"

namespace saver {
namespace {

// The comparison with `style` demands all its bits, so a combined mask passes only when none is
// missing. With WS_VISIBLE this reads the window's own bit: a control on a page that is not on
// show still counts as visible here, where IsWindowVisible would say no because of its parent.
bool HasStyle(HWND window, DWORD style) { return (GetWindowLongPtrW(window, GWL_STYLE) & style) == style; }

// What a modal form's test does while the form is open: run from a timer of the thread, which the
// form's own message loop dispatches.
std::function<bool()> gWhileModal;

// An action that returns false stays in place and is tried again at the next tick. One that
// returns true is dropped only after it has returned, so it is not destroyed while running and
// does not act a second time on a closed form.
void CALLBACK ModalTimer(HWND, UINT, UINT_PTR, DWORD) {
  if (gWhileModal && gWhileModal()) gWhileModal = nullptr;
}

// Runs `show` (which opens a modal form) while `act` is tried every few milliseconds until it
// returns true (it has found the form and done its part, closing it).
void WhileModal(const std::function<void()>& show, std::function<bool()> act) {
  // The action has to be in place before the form's loop dispatches the first tick.
  gWhileModal = std::move(act);
  // Without a window the id passed in is ignored and the system chooses one, so the returned value
  // is what KillTimer needs.
  const UINT_PTR timer = SetTimer(nullptr, 0, 20, ModalTimer);
  // Blocks until the form has closed. The ticks arrive meanwhile, through the form's own loop.
  show();
  KillTimer(nullptr, timer);
  // An action still stored means it never returned true, so the expectations inside it may not
  // have run at all.
  EXPECT_FALSE(gWhileModal) << "the form closed before the test could act in it";
  // Cleared after a failure too: the action holds references to locals of its test, which are gone
  // when a later test runs the timer again.
  gWhileModal = nullptr;
}

// "#32770" is the class name of the system's dialog windows. The result is null as long as no such
// form is open, which the modal tests use to wait for another tick.
HWND FindDialog(const wchar_t* title) { return FindWindowW(L"#32770", title); }

// Looks only among the dialog's direct children and compares the whole caption, so an
// accelerator's ampersand would have to be part of `text`.
HWND FindButton(HWND dialog, const wchar_t* text) { return FindWindowExW(dialog, nullptr, L"Button", text); }

// Runs the real window services, message loop and view against a settings model, all built anew
// for each test. Input is mostly sent straight to the controls and reaches the model at once,
// while the panel's events only count up after Pump has let the loop run. A test therefore fills
// FModel, calls ShowPanel, acts, and pumps before it looks at a click counter.
class ConfigView : public ::testing::Test {
 protected:
  // Takes the panel down while the model and the counters it was given still exist. It runs after
  // a failed assertion as well.
  void TearDown() override { FView.Hide(); }

  // The facts go into the layout and the translations into the captions, so a test can vary one
  // without the other. Default arguments give the plainest panel.
  static TConfigPanelSpec Spec(const TConfigPanelFacts& facts = {}, const TTranslations& translations = {}) {
    TConfigPanelSpec spec;
    spec.Title = "Test Saver";
    spec.Captions = RenameFormControls(translations);
    spec.Layout = ConfigPanelLayout(facts);
    // Effects are numbered from 1 and the list from 0, so entry 0 is effect 1 and row 119 is
    // effect 120.
    for (int32_t effect = 1; effect <= kEffectCount; ++effect) spec.EffectNames.emplace_back(EffectName(effect));
    return spec;
  }

  // The handlers only count, which lets a test tell an event that came too early, twice or not at
  // all. They capture the fixture, so the view must not call them after it is gone.
  TConfigPanelEvents Events() {
    TConfigPanelEvents events;
    events.BannerClick = [this] { ++FBannerClicks; };
    events.AboutClick = [this] { ++FAboutClicks; };
    events.WebsiteClick = [this] { ++FWebsiteClicks; };
    events.PlaylistEditorClick = [this] { ++FEditorClicks; };
    events.CloseClick = [this] { ++FCloseClicks; };
    events.EffectsClick = [this] { ++FEffectsClicks; };
    return events;
  }

  // The form in its configuration shape (with the size the program first gives it) showing the
  // panel.
  void ShowPanel(const TConfigPanelSpec& spec) {
    // The main window gets its dialog shape before the panel is put into it, and is shown last,
    // when the controls are there.
    FWindows.Main().ShapeDialog(497, 427);
    FView.Show(spec, FModel, Events());
    FWindows.Main().Show();
    // A failed ASSERT leaves only this helper, not the test that called it; the test goes on
    // without a panel.
    ASSERT_TRUE(FView.Panel()) << "no panel";
    Pump();
  }

  // The loop runs a little: posted work, queued messages, paints.
  void Pump() { FLoop.RunUntil(FClock.NowMs() + 60); }

  HWND Main() { return FWindows.Main().Window().Handle(); }
  // For controls that must exist: a missing one is reported, but the null handle is still returned
  // and the test continues. Where absence is the expected result, the tests ask FView.Control
  // directly.
  HWND Control(const char* name) {
    HWND control = FView.Control(name);
    EXPECT_TRUE(control) << "no control " << name;
    return control;
  }
  HWND Tabs() { return FView.Control("PageControl"); }
  int TabCount() { return int(SendMessageW(Tabs(), TCM_GETITEMCOUNT, 0, 0)); }
  // The tab control copies its caption into the caller's buffer, at most 64 characters with the
  // terminator. The buffer starts zeroed, so a failed request yields an empty string.
  std::wstring TabText(int tab) {
    wchar_t text[64] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = 64;
    SendMessageW(Tabs(), TCM_GETITEMW, WPARAM(tab), reinterpret_cast<LPARAM>(&item));
    return text;
  }
  // The user picks the page's tab.
  void ShowPage(const std::wstring& caption) {
    for (int tab = 0; tab < TabCount(); ++tab) {
      if (TabText(tab) != caption) continue;
      // TCM_SETCURSEL moves the selection without notifying the parent, so the TCN_SELCHANGE that
      // a real click would cause is made and sent by hand. Without it the tab would change but not
      // the page.
      SendMessageW(Tabs(), TCM_SETCURSEL, WPARAM(tab), 0);
      NMHDR change{Tabs(), UINT_PTR(GetDlgCtrlID(Tabs())), UINT(TCN_SELCHANGE)};
      SendMessageW(FView.Panel(), WM_NOTIFY, change.idFrom, reinterpret_cast<LPARAM>(&change));
      return;
    }
    // Reached only when no caption matched, since a match returns from inside the loop.
    ADD_FAILURE() << "no tab " << Narrow1252(caption);
  }
  // A list view keeps the box as a state image index in bits 12 to 15: 1 is an empty box, 2 a
  // ticked one. A ticked row gives 0x2000, and 0x2000 >> 12 is 2.
  bool ListChecked(int row) {
    return ((SendMessageW(Control("lbEffects"), LVM_GETITEMSTATE, WPARAM(row), LVIS_STATEIMAGEMASK) &
             LVIS_STATEIMAGEMASK) >> 12) == 2;
  }
  void SetListChecked(int row, bool checked) {
    LVITEMW item{};
    // The mask limits the change to the box, so the row's selection and focus stay as they are.
    item.stateMask = LVIS_STATEIMAGEMASK;
    item.state = INDEXTOSTATEIMAGEMASK(checked ? 2 : 1);
    SendMessageW(Control("lbEffects"), LVM_SETITEMSTATE, WPARAM(row), reinterpret_cast<LPARAM>(&item));
  }
  // Selects a row of the effect list as a click on it does.
  void SelectListRow(int row) {
    LVITEMW item{};
    // Selected and focused change together, as with a mouse click; the box bits are outside the
    // mask and keep their state.
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(Control("lbEffects"), LVM_SETITEMSTATE, WPARAM(row), reinterpret_cast<LPARAM>(&item));
  }

  // The order of these members matters: the loop, window services and view are built from objects
  // declared above them and are destroyed before those. FModel comes after FView and so goes
  // first, which is why TearDown hides the view beforehand.
  TSteadyClock FClock;
  TWin32Events FEvents{FClock};
  TMessageLoop FLoop{FClock, FEvents};
  TWin32WindowServices FWindows{FEvents};
  TWin32ConfigView FView{FWindows, FEvents, FLoop};
  TSettingsPanelModel FModel;
  int FBannerClicks = 0, FAboutClicks = 0, FWebsiteClicks = 0, FEditorClicks = 0, FCloseClicks = 0,
      FEffectsClicks = 0;
};

// Uses the default facts, so that everything optional is left out, and a translation of just two
// captions, so that translated and untranslated texts can be compared side by side.
TEST_F(ConfigView, TheFormHostsFivePagesOfControlsWithTheirCaptionsAndTheDesignedSize) {
  TTranslations translations;
  // The entry for About has no dots, yet the button is expected to read "Info...": the dots are
  // kept around the translated word. Captions without an entry stay in English, as rbSizeResize
  // shows below.
  translations.LoadTranslations("Screen Saver\n&Mute sounds=&Stumm\nAbout=Info\n", "Screen Saver");
  const TConfigPanelSpec spec = Spec({}, translations);
  ShowPanel(spec);
  ASSERT_EQ(GetParent(FView.Panel()), Main()) << "the panel is not the form's";
  EXPECT_EQ(WindowText(Main()), L"Test Saver");

  // Every captioned control, with its caption (accelerators and translations included), on the
  // page its name says; the credit line is not there at all.
  const std::vector<std::wstring> pages{L"General", L"Position", L"Effects", L"Sound", L"Behavior"};
  // An ASSERT, because the loop after it reads exactly five tabs.
  ASSERT_EQ(TabCount(), 5);
  for (int tab = 0; tab < 5; ++tab) EXPECT_EQ(TabText(tab), pages[size_t(tab)]);
  for (const auto& [name, caption] : spec.Captions) {
    // The credit line has no control, and names starting with "ts" are pages, whose captions stand
    // on the tabs and were compared above. rfind with position 0 is a test for the start of the
    // name.
    if (name == "Link" || name.rfind("ts", 0) == 0) continue;
    HWND control = FView.Control(name);
    ASSERT_TRUE(control) << name;
    EXPECT_EQ(WindowText(control), WideFrom1252(caption)) << name;
  }
  EXPECT_EQ(WindowText(Control("cbMute")), L"&Stumm");
  EXPECT_EQ(WindowText(Control("btnAbout")), L"Info...");
  EXPECT_EQ(WindowText(Control("rbSizeResize")), L"&Resize to fit screen *");
  EXPECT_EQ(FView.Control("Link"), nullptr);
  // A control's page is its parent window, which is what makes it appear and vanish with the tab.
  EXPECT_EQ(GetParent(Control("cbMute")), Control("tsSound"));
  EXPECT_EQ(GetParent(Control("edSeconds")), Control("tsGeneral"));

  // The first page shows; the others wait behind their tabs.
  EXPECT_TRUE(HasStyle(Control("tsGeneral"), WS_VISIBLE));
  for (const char* hidden : {"tsPosition", "tsEffects", "tsSound", "tsBehavior"})
    EXPECT_FALSE(HasStyle(Control(hidden), WS_VISIBLE)) << hidden;
  // Changing the tab must both show the new page and hide the old one, as the pages share the same
  // place.
  ShowPage(L"Sound");
  EXPECT_TRUE(HasStyle(Control("tsSound"), WS_VISIBLE));
  EXPECT_FALSE(HasStyle(Control("tsGeneral"), WS_VISIBLE));

  // No banner, no web page, one monitor: neither the strip, nor Website, nor the dual-monitor
  // group. The form is the panel's designed size less the banner strip and the credit line, in
  // the dialog font's units.
  EXPECT_EQ(FView.Control("PanelWebBanner"), nullptr);
  // Website and the dual-monitor group exist but are hidden, unlike the banner strip just above,
  // for which no window is made. The checks differ accordingly.
  EXPECT_FALSE(HasStyle(Control("btnWebsite"), WS_VISIBLE));
  EXPECT_FALSE(HasStyle(Control("gbDualMonitor"), WS_VISIBLE));
  EXPECT_FALSE(HasStyle(Control("cbDisableDualMonitor"), WS_VISIBLE));
  // Turns the design's units into pixels by the font of the panel, so the expected sizes hold
  // whatever font size and display scaling the machine has.
  const TDialogScale scale(FView.Panel());
  RECT client{};
  GetClientRect(Main(), &client);
  EXPECT_EQ(client.right, scale.X(513));
  // The designed height of 381 less the 69 of the banner strip and the 15 of the credit line
  // leaves 297 units.
  EXPECT_EQ(client.bottom, scale.Y(381 - 69 - 15));
  RECT tabs = PlaceOf(Tabs());
  EXPECT_EQ(tabs.top, scale.Y(7));
  // The height is the difference of two converted edges, not the conversion of 281 units: each
  // edge is rounded by itself, and the two ways can differ by a pixel.
  EXPECT_EQ(tabs.bottom - tabs.top, scale.Y(288) - scale.Y(7));
}

// The counterpart of the previous test: the optional parts are turned on, and one page is ruled
// out.
TEST_F(ConfigView, TheBannerStripWebsiteHiddenPagesAndTheSecondMonitorFollowThePackage) {
  TConfigPanelFacts facts;
  facts.HasBanner = true;
  facts.HasBannerAddress = true;
  facts.HasWebPage = true;
  facts.HiddenPages[size_t(TPanelPage::tsSound)] = true;
  facts.MonitorCount = 2;
  TConfigPanelSpec spec = Spec(facts);
  spec.Banner = TBitmap32(40, 20);
  // Opaque pure red, a colour not expected in the frame around it, so single pixels can tell
  // picture from frame.
  spec.Banner.Clear(0xFFFF0000u);
  ShowPanel(spec);

  HWND banner = Control("PanelWebBanner");
  ASSERT_TRUE(banner);
  const TDialogScale scale(FView.Panel());
  RECT client{};
  GetClientRect(Main(), &client);
  // With a banner only the credit line is taken off: 381 - 15 = 366 units.
  EXPECT_EQ(client.bottom, scale.Y(381 - 15));
  // The strip pushes the tabs down by its whole height, from 7 to 76 units.
  EXPECT_EQ(PlaceOf(Tabs()).top, scale.Y(69 + 7)) << "the pages are not below the banner strip";
  // The picture in the middle of its lowered frame.
  RECT frame{};
  GetClientRect(banner, &frame);
  TDibSection dib(frame.right, frame.bottom);
  ASSERT_TRUE(dib.Valid());
  // The control paints into the memory bitmap instead of the screen, so windows lying over the
  // form cannot change the result.
  SendMessageW(banner, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dib.Dc()), PRF_CLIENT);
  const uint32_t* pixels = dib.Pixels();
  // Pixels lie row after row, so the index is y * width + x. The top byte is masked off because
  // GDI drawing does not keep a meaningful alpha there.
  EXPECT_EQ(pixels[size_t(frame.bottom / 2 * frame.right + frame.right / 2)] & 0xFFFFFFu, 0xFF0000u);
  // Same row, but four pixels from the left edge: red here would mean the picture was stretched or
  // not centred.
  EXPECT_NE(pixels[size_t(frame.bottom / 2 * frame.right + 4)] & 0xFFFFFFu, 0xFF0000u);

  // The hand over a banner with an address; a click on it is the banner's event, run by the loop.
  EXPECT_TRUE(SendMessageW(FView.Panel(), WM_SETCURSOR, reinterpret_cast<WPARAM>(banner),
                           MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
  // System cursors are shared, so loading the hand again gives the same handle and the two can be
  // compared.
  EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_HAND));
  SendMessageW(banner, WM_LBUTTONDOWN, MK_LBUTTON, 0);
  SendMessageW(banner, WM_LBUTTONUP, 0, 0);
  // No loop has run since the button went up, so the count must still be 0. An event run directly
  // would call the program from within the control's own message handling.
  EXPECT_EQ(FBannerClicks, 0) << "the event ran inside the window procedure";
  Pump();
  EXPECT_EQ(FBannerClicks, 1);

  // Website shows; the Sound page is left out; two monitors show the dual-monitor group.
  EXPECT_TRUE(HasStyle(Control("btnWebsite"), WS_VISIBLE));
  SendMessageW(Control("btnWebsite"), BM_CLICK, 0, 0);
  Pump();
  EXPECT_EQ(FWebsiteClicks, 1);
  ASSERT_EQ(TabCount(), 4);
  for (int tab = 0; tab < 4; ++tab) EXPECT_NE(TabText(tab), L"Sound");
  // A page that is ruled out is not created at all, and neither are its controls, so the lookup
  // gives null instead of a hidden window.
  EXPECT_EQ(FView.Control("tsSound"), nullptr);
  EXPECT_EQ(FView.Control("cbMute"), nullptr);
  EXPECT_TRUE(HasStyle(Control("gbDualMonitor"), WS_VISIBLE));
  EXPECT_TRUE(HasStyle(Control("cbDisableDualMonitor"), WS_VISIBLE));
}

// Shows the same view three times with different facts and compares the group between them.
// Rectangles are copied values, so the first group's measures remain usable after the panel has
// changed.
TEST_F(ConfigView, ThePlaylistGroupKeepsItsBoxesAtItsBottomAndHidesWhatThePackageRulesOut) {
  // The full group: both playlists to choose from, the editor, three boxes.
  TConfigPanelFacts full;
  full.AllowOwnPlaylist = true;
  full.MusicCount = 2;
  ShowPanel(Spec(full));
  const RECT fullGroup = PlaceOf(Control("gbPlaylist"));
  // Measured upwards from the group's bottom edge, because that distance is what has to survive
  // when the group gets lower.
  const LONG fullLoopGap = fullGroup.bottom - PlaceOf(Control("cbLoop")).top;
  for (const char* shown : {"rbPlayBuiltIn", "rbPlayMyOwn", "btnPlaylistEditor", "cbShuffle", "cbPlayOneRandom"})
    EXPECT_TRUE(HasStyle(Control(shown), WS_VISIBLE)) << shown;
  EXPECT_TRUE(IsWindowEnabled(Control("rbPlayBuiltIn")));
  SendMessageW(Control("btnPlaylistEditor"), BM_CLICK, 0, 0);
  Pump();
  EXPECT_EQ(FEditorClicks, 1);

  // One melody and no own playlist: a lower group without the choice and the shuffle boxes; the
  // repeat box keeps its distance from the group's bottom.
  TConfigPanelFacts one;
  one.MusicCount = 1;
  ShowPanel(Spec(one));
  const TDialogScale scale(FView.Panel());
  const RECT oneGroup = PlaceOf(Control("gbPlaylist"));
  // Both groups start at 58 units; the small one is 111 high and the full one 159, so the lower
  // edge moves up by 48 units and the repeat box with it.
  EXPECT_EQ(oneGroup.bottom - oneGroup.top, scale.Y(58 + 111) - scale.Y(58));
  EXPECT_EQ(fullGroup.bottom - fullGroup.top, scale.Y(58 + 159) - scale.Y(58));
  EXPECT_EQ(oneGroup.bottom - PlaceOf(Control("cbLoop")).top, fullLoopGap);
  EXPECT_TRUE(HasStyle(Control("cbLoop"), WS_VISIBLE));
  for (const char* hidden : {"rbPlayBuiltIn", "rbPlayMyOwn", "btnPlaylistEditor", "cbShuffle", "cbPlayOneRandom"})
    EXPECT_FALSE(HasStyle(Control(hidden), WS_VISIBLE)) << hidden;

  // No built-in melody: the built-in playlist cannot be chosen.
  TConfigPanelFacts none;
  // MusicCount keeps its default here, which stands for a package without melodies.
  none.AllowOwnPlaylist = true;
  ShowPanel(Spec(none));
  EXPECT_FALSE(IsWindowEnabled(Control("rbPlayBuiltIn")));
  EXPECT_TRUE(HasStyle(Control("rbPlayMyOwn"), WS_VISIBLE));
}

// There is no Pump between a click and its checks: BM_CLICK is handled before SendMessage returns,
// and the model and the controls must agree by then. Each step looks at both sides, the model's
// value and what the control shows.
TEST_F(ConfigView, ClicksGoThroughTheModelsRulesAndTheControlsShowItAgain) {
  ShowPanel(Spec());
  // Exit conditions: the last ticked box cannot be unticked.
  ShowPage(L"Behavior");
  EXPECT_TRUE(IsChecked(Control("cbExitMouseMove")));
  EXPECT_FALSE(IsChecked(Control("cbExitEscape")));
  SendMessageW(Control("cbExitMouseMove"), BM_CLICK, 0, 0);
  // With mouse movement and mouse buttons both unticked, the keyboard is the only exit condition
  // left.
  SendMessageW(Control("cbExitMouseButton"), BM_CLICK, 0, 0);
  EXPECT_FALSE(FModel.Checked(TPanelCheckBox::cbExitMouseMove));
  EXPECT_FALSE(IsChecked(Control("cbExitMouseMove")));
  EXPECT_FALSE(IsChecked(Control("cbExitMouseButton")));
  SendMessageW(Control("cbExitKeyboard"), BM_CLICK, 0, 0);
  // The click on the last condition is refused by the model, and the box must be set back to
  // ticked, since a check box that had toggled itself would now contradict the model.
  EXPECT_TRUE(FModel.Checked(TPanelCheckBox::cbExitKeyboard));
  EXPECT_TRUE(IsChecked(Control("cbExitKeyboard"))) << "the last exit condition was unticked";
  // Adding a condition is still possible while only one is ticked.
  SendMessageW(Control("cbExitEscape"), BM_CLICK, 0, 0);
  EXPECT_TRUE(FModel.Checked(TPanelCheckBox::cbExitEscape));
  EXPECT_TRUE(IsChecked(Control("cbExitEscape")));

  // The size decides whether the position can be chosen.
  ShowPage(L"Position");
  EXPECT_TRUE(IsChecked(Control("rbSizeResize")));
  // A picture resized to the screen leaves nothing to position, so the group and its buttons start
  // disabled.
  EXPECT_FALSE(IsWindowEnabled(Control("gbPosition")));
  EXPECT_FALSE(IsWindowEnabled(Control("rbPosRandom")));
  SendMessageW(Control("rbSizeNone"), BM_CLICK, 0, 0);
  EXPECT_EQ(FModel.SizeTag(), kSizeTagNone);
  EXPECT_TRUE(IsChecked(Control("rbSizeNone")));
  // The button chosen before has to lose its mark, otherwise two sizes would appear chosen at
  // once.
  EXPECT_FALSE(IsChecked(Control("rbSizeResize")));
  EXPECT_TRUE(IsWindowEnabled(Control("gbPosition")));
  EXPECT_TRUE(IsWindowEnabled(Control("rbPosRandom")));
  SendMessageW(Control("rbPosRandom"), BM_CLICK, 0, 0);
  EXPECT_EQ(FModel.PositionTag(), 1);
  EXPECT_TRUE(IsChecked(Control("rbPosRandom")));
  EXPECT_FALSE(IsChecked(Control("rbPosCenter")));
  SendMessageW(Control("rbSizeResize"), BM_CLICK, 0, 0);
  EXPECT_EQ(FModel.SizeTag(), kSizeTagResize);
  // Going back disables the choice again, so the rule is applied on every size click tried here
  // and not just when the panel opens.
  EXPECT_FALSE(IsWindowEnabled(Control("rbPosRandom")));

  // The order group starts with no choice.
  ShowPage(L"General");
  // A model without an order must not make the panel mark one by itself.
  for (const char* order : {"rbSequential", "rbRandom", "rbMixed"}) EXPECT_FALSE(IsChecked(Control(order))) << order;
  SendMessageW(Control("rbMixed"), BM_CLICK, 0, 0);
  EXPECT_EQ(FModel.OrderTag(), 2);
  EXPECT_TRUE(IsChecked(Control("rbMixed")));
  SendMessageW(Control("cbDesktop"), BM_CLICK, 0, 0);
  EXPECT_TRUE(FModel.Checked(TPanelCheckBox::cbDesktop));

  // The playlists' choice.
  ShowPage(L"Sound");
  SendMessageW(Control("rbPlayMyOwn"), BM_CLICK, 0, 0);
  EXPECT_TRUE(FModel.PlayMyOwn());
  EXPECT_TRUE(IsChecked(Control("rbPlayMyOwn")));
  EXPECT_FALSE(IsChecked(Control("rbPlayBuiltIn")));
  SendMessageW(Control("cbMute"), BM_CLICK, 0, 0);
  EXPECT_TRUE(FModel.Checked(TPanelCheckBox::cbMute));
  EXPECT_TRUE(IsChecked(Control("cbMute")));
  // None of these is an event.
  Pump();
  // Events are delivered by the loop, so it has to run before their absence means anything. The
  // counters never go below zero, so a sum of 0 proves that each of the four is 0.
  EXPECT_EQ(FCloseClicks + FAboutClicks + FEditorClicks + FEffectsClicks, 0);
}

TEST_F(ConfigView, TheSecondsFieldAndTheSpeedBarSetTheModelWithinTheirRanges) {
  // Set before the panel opens, to show that the field takes its first text from the model.
  FModel.SetSeconds(7);
  ShowPanel(Spec());
  HWND seconds = Control("edSeconds");
  EXPECT_EQ(WindowText(seconds), L"7");
  // Replacing the text makes an edit control report a change as typing does, so the model follows
  // at once.
  SetWindowTextW(seconds, L"12");
  EXPECT_EQ(FModel.Seconds(), 12);
  // The field's arrows, by the keyboard.
  SendMessageW(seconds, WM_KEYDOWN, VK_UP, 0);
  SendMessageW(seconds, WM_KEYUP, VK_UP, 0);
  // The arrow key steps from the typed 12 to 13, and the new text must go the same way into the
  // model.
  EXPECT_EQ(WindowText(seconds), L"13");
  EXPECT_EQ(FModel.Seconds(), 13);
  // Too much is the most; the field shows it once the user leaves it.
  SetFocus(seconds);
  // The correction of the text hangs on the field losing the focus, so the rest makes no sense
  // unless it really has it.
  ASSERT_EQ(GetFocus(), seconds);
  SetWindowTextW(seconds, L"75");
  // The model holds the limit of 60 while the field still shows the typed 75. Correcting the text
  // at once would get in the way of someone in the middle of typing a number.
  EXPECT_EQ(FModel.Seconds(), 60);
  EXPECT_EQ(WindowText(seconds), L"75") << "the field changed while the user was typing";
  // Moving the focus away is what writes the model's 60 back over the 75.
  SetFocus(Control("rbSequential"));
  EXPECT_EQ(WindowText(seconds), L"60");
  SetWindowTextW(seconds, L"");
  // An empty field is not a number and leaves the last value in force.
  EXPECT_EQ(FModel.Seconds(), 60);

  ShowPage(L"Effects");
  HWND speed = Control("tbEffectSpeed");
  // The bar starts at the model's default speed of 4 in a range of 1 to 10, so one step right
  // gives 5 and End gives 10.
  EXPECT_EQ(SendMessageW(speed, TBM_GETPOS, 0, 0), 4);
  EXPECT_EQ(SendMessageW(speed, TBM_GETRANGEMIN, 0, 0), 1);
  EXPECT_EQ(SendMessageW(speed, TBM_GETRANGEMAX, 0, 0), 10);
  SendMessageW(speed, WM_KEYDOWN, VK_RIGHT, 0);
  SendMessageW(speed, WM_KEYUP, VK_RIGHT, 0);
  EXPECT_EQ(FModel.EffectSpeed(), 5);
  SendMessageW(speed, WM_KEYDOWN, VK_END, 0);
  SendMessageW(speed, WM_KEYUP, VK_END, 0);
  EXPECT_EQ(FModel.EffectSpeed(), 10);
}

TEST_F(ConfigView, TheEffectListTicksIntoTheModelAndItsSelectionIsTheEffectsClick) {
  // SetChecked counts from 0 like the rows of the list, so this ticks row 7, which is effect 8.
  FModel.Effects().SetChecked(7, true);
  ShowPanel(Spec());
  ShowPage(L"Effects");
  HWND list = Control("lbEffects");
  ASSERT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), kEffectCount);
  wchar_t text[64] = {};
  LVITEMW item{};
  item.pszText = text;
  item.cchTextMax = 64;
  SendMessageW(list, LVM_GETITEMTEXTW, 119, reinterpret_cast<LPARAM>(&item));
  EXPECT_EQ(Narrow1252(text), EffectName(120));
  // Compares all rows, so a tick shifted by one between the two numberings would show up twice, at
  // the wrong row and at the right one.
  for (int row = 0; row < kEffectCount; ++row) EXPECT_EQ(ListChecked(row), row == 7) << row;
  // -1 stands for no selection; a ticked effect is not thereby a selected one.
  EXPECT_EQ(FView.SelectedEffectRow(), -1);

  // A tick as the list's box makes it.
  SetListChecked(3, true);
  EXPECT_TRUE(FModel.Effects().Checked(3));
  SetListChecked(7, false);
  EXPECT_FALSE(FModel.Effects().Checked(7));
  SendMessageW(Control("btnSelectAll"), BM_CLICK, 0, 0);
  // Model and list are checked together for each row, because the button has to change both.
  for (int row = 0; row < kEffectCount; ++row) ASSERT_TRUE(FModel.Effects().Checked(row) && ListChecked(row)) << row;
  SendMessageW(Control("btnSelectNone"), BM_CLICK, 0, 0);
  for (int row = 0; row < kEffectCount; ++row) ASSERT_FALSE(FModel.Effects().Checked(row) || ListChecked(row)) << row;
  Pump();
  // The loop has run, so an event caused by any of the ticks above would have been counted by now.
  EXPECT_EQ(FEffectsClicks, 0) << "ticks are not clicks in the list";

  // A row chosen: the selected effect, and the list's click once the loop runs.
  SelectListRow(5);
  EXPECT_EQ(FView.SelectedEffectRow(), 5);
  // The selection reaches the model immediately; only the event to the program waits for the loop.
  EXPECT_EQ(FModel.Effects().ItemIndex(), 5);
  EXPECT_EQ(FEffectsClicks, 0) << "the event ran inside the window procedure";
  Pump();
  EXPECT_EQ(FEffectsClicks, 1);
}

// With the filter on, a row's position in the list is no longer its effect's index. The test uses
// three effects far apart, so mixing up the two would be noticed.
TEST_F(ConfigView, TheEffectListCanShowOnlyTheTickedEffectsWhoseRowsStandForThem) {
  // Counted from 0, these are effects 3, 30 and 115, the names expected in the short list below.
  for (int effect : {2, 29, 114}) FModel.Effects().SetChecked(effect, true);
  ShowPanel(Spec());
  ShowPage(L"Effects");
  HWND list = Control("lbEffects");
  HWND only = Control("cbOnlyTicked");
  ASSERT_TRUE(only);
  // Here the parents matter as well, so this holds only because the Effects page is on show.
  EXPECT_TRUE(IsWindowVisible(only));
  EXPECT_FALSE(IsChecked(only));
  ASSERT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), kEffectCount);
  SendMessageW(only, BM_CLICK, 0, 0);
  EXPECT_TRUE(IsChecked(only));
  ASSERT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 3);
  const auto text = [&](int row) {
    wchar_t buffer[64] = {};
    LVITEMW item{};
    item.pszText = buffer;
    item.cchTextMax = 64;
    SendMessageW(list, LVM_GETITEMTEXTW, WPARAM(row), reinterpret_cast<LPARAM>(&item));
    return Narrow1252(buffer);
  };
  EXPECT_EQ(text(0), EffectName(3));
  EXPECT_EQ(text(1), EffectName(30));
  EXPECT_EQ(text(2), EffectName(115));
  for (int row = 0; row < 3; ++row) EXPECT_TRUE(ListChecked(row)) << row;
  // Each row stands for its effect: its tick, its selection (the preview's effect).
  SetListChecked(1, false);
  // Row 1 of the short list is index 29 of the full one; taking the row number itself would have
  // unticked effect index 1.
  EXPECT_FALSE(FModel.Effects().Checked(29));
  // The filter is not applied again at each tick. The row stays with an empty box, so an effect
  // unticked by mistake can be ticked again in the same place.
  EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 3) << "an effect unticked there left the list";
  SelectListRow(2);
  // The selected row is 2, but the answer is the effect's index, 114, as callers do not know about
  // the filter.
  EXPECT_EQ(FView.SelectedEffectRow(), 114);
  EXPECT_EQ(FModel.Effects().ItemIndex(), 114);
  // All of them again, the selection where it was.
  SendMessageW(only, BM_CLICK, 0, 0);
  ASSERT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), kEffectCount);
  // The full list has the same effect on another row, so the selection has to be carried over by
  // effect and not by position.
  EXPECT_EQ(FView.SelectedEffectRow(), 114);
  EXPECT_FALSE(ListChecked(29));
  EXPECT_TRUE(ListChecked(114));
}

// Tries the ways to close one after the other, with the counter rising by exactly one for each, so
// a way that fires twice is found as well as one that does nothing.
TEST_F(ConfigView, CloseButtonEnterEscapeAndTheCloseBoxAllCloseThroughTheLoop) {
  ShowPanel(Spec());
  SendMessageW(Control("btnClose"), BM_CLICK, 0, 0);
  EXPECT_EQ(FCloseClicks, 0) << "the event ran inside the window procedure";
  Pump();
  EXPECT_EQ(FCloseClicks, 1);
  SendMessageW(Main(), WM_CLOSE, 0, 0);
  Pump();
  EXPECT_EQ(FCloseClicks, 2);
  // WM_CLOSE normally destroys a window. Here it must only raise the event and leave the decision
  // to the program.
  EXPECT_TRUE(IsWindow(Main())) << "the form closed itself instead of asking";
  // Keys as the queue brings them: the dialog's keyboard handling turns them into Close.
  PostMessageW(Tabs(), WM_KEYDOWN, VK_ESCAPE, 0);
  Pump();
  EXPECT_EQ(FCloseClicks, 3);
  ShowPage(L"Sound");
  // Posted and not sent, because the dialog's keyboard handling sees only messages that the loop
  // takes from the queue. Enter on a check box has to reach the Close button and leave the box
  // alone.
  PostMessageW(Control("cbMute"), WM_KEYDOWN, VK_RETURN, 0);
  Pump();
  EXPECT_EQ(FCloseClicks, 4);
  // An accelerator of the page on show ticks its box.
  PostMessageW(Tabs(), WM_SYSCHAR, 'm', 0);
  Pump();
  // The letter is the accelerator in "&Mute sounds". It was posted to the tab control, so the
  // handling must find the box on the page inside it.
  EXPECT_TRUE(FModel.Checked(TPanelCheckBox::cbMute));
  EXPECT_TRUE(IsChecked(Control("cbMute")));
  SendMessageW(Control("btnAbout"), BM_CLICK, 0, 0);
  Pump();
  EXPECT_EQ(FAboutClicks, 1);
  // Still 4: neither the accelerator nor About may count as a way to close.
  EXPECT_EQ(FCloseClicks, 4);
}

TEST_F(ConfigView, ThePreviewSurfaceShowsItsCanvasInItsFrame) {
  ShowPanel(Spec());
  ShowPage(L"Effects");
  ISurface& surface = FView.PreviewImage();
  // The surface interface knows nothing of windows; the cast to the Win32 class is needed to get
  // at the control.
  HWND picture = static_cast<TWin32PreviewSurface&>(surface).Control();
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture, Control("ImgPreviewTrans"));
  RECT client{};
  GetClientRect(picture, &client);
  // The client area is exactly as large as the canvas, so a canvas position and a position in the
  // control are the same.
  EXPECT_EQ(client.right, kPreviewWidth);
  EXPECT_EQ(client.bottom, kPreviewHeight);

  surface.SetSize(kPreviewWidth, kPreviewHeight);
  // Carries out any paint still waiting, so that the update region checked below can only come
  // from the canvas change.
  UpdateWindow(picture);
  surface.Canvas().Clear(0xFF0000FFu);
  surface.Canvas().FillRect(TRect{10, 20, 30, 40}, 0xFFFF0000u);
  // Drawing by itself only changes the bitmap; this call reports which part of the control has to
  // be painted again.
  surface.CanvasChanged(TRect{10, 20, 30, 40});
  RECT dirty{};
  ASSERT_TRUE(GetUpdateRect(picture, &dirty, FALSE)) << "a canvas change was not shown";
  // The region may be larger than the rectangle reported, but must cover it from 10 to 30.
  EXPECT_LE(dirty.left, 10);
  EXPECT_GE(dirty.right, 30);
  UpdateWindow(picture);
  // Painting has to clear the region, otherwise the control would be asked to paint over and over.
  EXPECT_FALSE(GetUpdateRect(picture, &dirty, FALSE));

  const auto painted = [&] {
    TDibSection dib(kPreviewWidth, kPreviewHeight);
    SendMessageW(picture, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dib.Dc()), PRF_CLIENT);
    const uint32_t* pixels = dib.Pixels();
    // The pixels are copied out, because the bitmap section ends with this function.
    return std::vector<uint32_t>(pixels, pixels + kPreviewWidth * kPreviewHeight);
  };
  std::vector<uint32_t> shown = painted();
  // Column 15, row 25 lies inside the red rectangle; column 100, row 60 lies outside it and shows
  // the blue ground.
  EXPECT_EQ(shown[size_t(25 * kPreviewWidth + 15)] & 0xFFFFFFu, 0xFF0000u);
  EXPECT_EQ(shown[size_t(60 * kPreviewWidth + 100)] & 0xFFFFFFu, 0x0000FFu);

  // A repaint shows the retained bitmap.
  surface.Bitmap().Clear(0xFF00FF00u);
  surface.Repaint();
  shown = painted();
  EXPECT_EQ(shown[size_t(25 * kPreviewWidth + 15)] & 0xFFFFFFu, 0x00FF00u);
  // The canvas reads back the green just put into the bitmap: both work on the same pixels.
  EXPECT_EQ(surface.Canvas().Pixel(15, 25), 0xFF00FF00u);
}

TEST_F(ConfigView, TheAboutFormShowsTitleTextAndLinkAndHidesAnEmptyLink) {
  ShowPanel(Spec());
  int linkClicks = 0;
  TAboutSpec about;
  about.Caption = "Info";
  about.CloseCaption = "Schliessen";
  about.Title = "Test Saver";
  about.Text = "Version 1.0\r\nby somebody";
  about.Link = "http://example.com/";
  about.LinkClick = [&linkClicks] { ++linkClicks; };
  // ShowAbout returns only when the form is closed, so all checks of the open form happen in the
  // second function, run by the timer.
  WhileModal([&] { FView.ShowAbout(about); },
             [&] {
               HWND dialog = FindDialog(L"Info");
               // The form is not there yet; false asks for another try at the next tick.
               if (!dialog) return false;
               // A modal form keeps its owner disabled for as long as it is open, and must enable
               // it again at the end, which is checked after it closes.
               EXPECT_FALSE(IsWindowEnabled(Main())) << "the About form is not modal";
               HWND title = FindWindowExW(dialog, nullptr, L"Static", L"Test Saver");
               EXPECT_TRUE(title);
               LOGFONTW font{};
               GetObjectW(reinterpret_cast<HFONT>(SendMessageW(title, WM_GETFONT, 0, 0)), sizeof font, &font);
               // The title is recognised as bold by the font the control really uses, where a
               // heavier weight is accepted too.
               EXPECT_GE(font.lfWeight, FW_BOLD);
               HWND text = FindWindowExW(dialog, nullptr, L"Edit", nullptr);
               EXPECT_TRUE(text && WindowText(text) == L"Version 1.0\r\nby somebody");
               HWND link = FindWindowExW(dialog, nullptr, L"Static", L"http://example.com/");
               EXPECT_TRUE(link && HasStyle(link, WS_VISIBLE));
               // A click is a press and a release, both sent to the link itself. Its count is
               // looked at after the form has closed.
               SendMessageW(link, WM_LBUTTONDOWN, MK_LBUTTON, 0);
               SendMessageW(link, WM_LBUTTONUP, 0, 0);
               HWND close = FindButton(dialog, L"Schliessen");
               EXPECT_TRUE(close);
               // Ends the form's loop, so ShowAbout returns once this action is done. Without it
               // the test would hang.
               SendMessageW(close, BM_CLICK, 0, 0);
               return true;
             });
  EXPECT_EQ(linkClicks, 1);
  EXPECT_TRUE(IsWindowEnabled(Main()));

  about.Link.clear();
  WhileModal([&] { FView.ShowAbout(about); },
             [&] {
               HWND dialog = FindDialog(L"Info");
               if (!dialog) return false;
               // An empty link has no text to search for, so the children are walked and
               // recognised by SS_NOTIFY, the style a static control needs to report clicks.
               for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
                 if (HasStyle(child, SS_NOTIFY) && HasStyle(child, WS_VISIBLE))
                   ADD_FAILURE() << "a link without an address shows";
               // Posted, so that the form's own loop takes it from the queue and treats Escape as
               // closing.
               PostMessageW(dialog, WM_KEYDOWN, VK_ESCAPE, 0);
               return true;
             });
}

TEST_F(ConfigView, ThePlaylistEditorsButtonsEditTheRowsAndAreEnabledOnlyWithRows) {
  ShowPanel(Spec());
  TPlaylistEditorModel editor;
  editor.btnMelodyAddClick({"C:\\music\\a.wav", "C:\\music\\b.mid", "C:\\music\\c.mp3"});
  // Adding files to an empty list selects the first of them, which is where the editor's selection
  // must start.
  ASSERT_EQ(editor.Selected(), 0);
  int plays = 0, stops = 0;
  TPlaylistEditorSpec spec;
  // Up, Down, Play and Stop have no entry here, yet the test finds them below by just these texts.
  spec.Captions = {{"TPlaylistWindow", "My Playlist"}, {"btnMelodyAdd", "Add"}, {"btnMelodyDelete", "Remove"},
                   {"btnMelodyDelAll", "Remove All"}, {"lblSoundPreview", "Sound Preview"}, {"btnClose", "Close"}};
  spec.PlayClick = [&plays] { ++plays; };
  spec.StopClick = [&stops] { ++stops; };
  // The buttons that need a row to work on. They are checked twice, enabled with three rows and
  // disabled with none.
  const std::vector<const wchar_t*> rowButtons{L"Remove", L"Remove All", L"Up", L"Down", L"Play", L"Stop"};
  WhileModal([&] { FView.ShowPlaylistEditor(editor, spec); },
             [&] {
               HWND dialog = FindDialog(L"My Playlist");
               if (!dialog) return false;
               EXPECT_FALSE(IsWindowEnabled(Main())) << "the editor is not modal";
               HWND list = FindWindowExW(dialog, nullptr, L"ListBox", nullptr);
               EXPECT_TRUE(list);
               EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 3);
               EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 0);
               EXPECT_TRUE(FindButton(dialog, L"Add"));
               EXPECT_TRUE(FindWindowExW(dialog, nullptr, L"Static", L"Sound Preview"));
               for (const wchar_t* name : rowButtons) {
                 HWND button = FindButton(dialog, name);
                 EXPECT_TRUE(button && IsWindowEnabled(button)) << Narrow1252(name);
               }
               // The last row, chosen with the keyboard, goes up one.
               SendMessageW(list, WM_KEYDOWN, VK_END, 0);
               // End moves the selection from row 0 to row 2, and the list has to pass it on to
               // the model, as the buttons act on the model's selection.
               EXPECT_EQ(editor.Selected(), 2);
               SendMessageW(FindButton(dialog, L"Up"), BM_CLICK, 0, 0);
               EXPECT_EQ(editor.Rows(), (std::vector<std::string>{"C:\\music\\a.wav", "C:\\music\\c.mp3",
                                                                  "C:\\music\\b.mid"}));
               // The selection moves along with c.mp3 from row 2 to row 1, so pressing Up again
               // would move the same file further.
               EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 1);
               wchar_t text[MAX_PATH] = {};
               SendMessageW(list, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(text));
               EXPECT_STREQ(text, L"C:\\music\\c.mp3");
               SendMessageW(FindButton(dialog, L"Play"), BM_CLICK, 0, 0);
               SendMessageW(FindButton(dialog, L"Stop"), BM_CLICK, 0, 0);
               SendMessageW(FindButton(dialog, L"Remove"), BM_CLICK, 0, 0);
               // Remove took away c.mp3, the selected row, and left the other two.
               EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 2);
               // Without rows only Add and Close are left.
               SendMessageW(FindButton(dialog, L"Remove All"), BM_CLICK, 0, 0);
               EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 0);
               for (const wchar_t* name : rowButtons) {
                 HWND button = FindButton(dialog, name);
                 EXPECT_TRUE(button && !IsWindowEnabled(button)) << Narrow1252(name);
               }
               EXPECT_TRUE(IsWindowEnabled(FindButton(dialog, L"Add")));
               // Remove All has just disabled itself. Were the focus still on it, keys would have
               // no effect in the form, so it must have moved to a control that is enabled.
               HWND focus = GetFocus();
               EXPECT_TRUE(focus && IsWindowEnabled(focus)) << "the keyboard was left on a disabled button";
               SendMessageW(FindButton(dialog, L"Close"), BM_CLICK, 0, 0);
               return true;
             });
  EXPECT_EQ(plays, 1);
  EXPECT_EQ(stops, 1);
  EXPECT_TRUE(editor.Rows().empty());
  // The editing is done in the model passed in, so its state outlives the form and can be checked
  // after closing.
  EXPECT_FALSE(editor.ButtonsEnabled());
}

// Works on plain strings without opening a dialog, so it needs no fixture.
TEST(ConfigViewFiles, TheFileDialogsFilterAndItsChoiceOfSeveralFiles) {
  const std::wstring filter = AudioFileFilter();
  std::vector<std::wstring> parts;
  // The filter is a run of strings, each ended by a null character, with an empty string as the
  // end of the list. The second condition stops there; the first guards against a filter that
  // lacks it.
  for (size_t start = 0; start < filter.size() && filter[start] != L'\0';) {
    const size_t end = filter.find(L'\0', start);
    parts.push_back(filter.substr(start, end - start));
    start = end + 1;
  }
  // The parts come in pairs of a description and its pattern, so ten parts are five choices, with
  // the last pattern at index 9.
  ASSERT_EQ(parts.size(), 10u);
  EXPECT_EQ(parts[0], L"Audio Files (*.mid;*.mp3;*wma;*.wav)");
  EXPECT_EQ(parts[1], L"*.wav;*.mid;*.mp3;*wma");
  EXPECT_EQ(parts[9], L"*wma");
  // Both closing nulls must be within the string's own length, because the file dialog reads on
  // until it meets them.
  EXPECT_EQ(filter.substr(filter.size() - 2), std::wstring(2, L'\0'));

  using namespace std::string_literals;
  // The s suffix keeps the nulls inside the literal; made from a plain pointer, the string would
  // end at the first one. A single choice comes as one full path.
  EXPECT_EQ(ChosenFiles(L"C:\\music\\one.wav\0\0"s), (std::vector<std::wstring>{L"C:\\music\\one.wav"}));
  // Several files come as the folder followed by bare names. The folder is put before each name,
  // and the order is kept, not sorted.
  EXPECT_EQ(ChosenFiles(L"C:\\music\0b.mid\0a.wav\0\0"s),
            (std::vector<std::wstring>{L"C:\\music\\b.mid", L"C:\\music\\a.wav"}));
  // A drive's root already ends with a backslash, so no second one may be added.
  EXPECT_EQ(ChosenFiles(L"C:\\\0a.wav\0\0"s), (std::vector<std::wstring>{L"C:\\a.wav"}));
  // An empty buffer gives no files, not one file with an empty name.
  EXPECT_TRUE(ChosenFiles(L"\0\0"s).empty());
}

}  // namespace
}  // namespace saver
