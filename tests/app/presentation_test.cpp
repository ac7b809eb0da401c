// A presentation on the headless back end: the control panel that a mouse move shows and five
// seconds hide (unless the cursor rests on it), a click outside it moving on and on it not, its
// buttons and keys (Pause, Play, Back, Next, Close), and a show that only Escape and Close end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/application.h"
#include "backends/headless/headless_platform.h"
#include "package/package_writer.h"
#include "runtime/timer.h"
#include "settings/settings.h"
#include "support/saver_fixture.h"

namespace saver {
namespace {

namespace fs = std::filesystem;

class Presentation : public testing::TSaverTest {
 protected:
  void SetUp() override {
    TSaverTest::SetUp();
    Manifest.Strings.Strings[kStringSaverName] = "Show";
    Manifest.Fixed.Seconds = 5;
    Manifest.Fixed.AllowExe = 1;
    Manifest.Fixed.DisplayOrder = 0;
    Manifest.Fixed.StartWithFirst = 0;
    for (int i = 0; i < 4; ++i) {
      const std::string file = "p" + std::to_string(i) + ".bmp";
      testing::WriteBytes(Dir / file, testing::BmpBytes(0x102030u * uint32_t(i + 1), 8, 8));
      AddItem(file, ".bmp");
    }
    Build("show.exe");
    NewPlatform();
    window = std::make_unique<TSSWindow>(Platform->Services(),
                                         TStartInfo{(Dir / "show.exe").string(), "show.exe", {}}, random);
    window->FormCreate();
    ASSERT_TRUE(window->Show);
  }
  ~Presentation() override {
    if (window && !window->Closed()) Platform->Windows.Main().Close();
    window.reset();
  }

  // Runs the loop until `ms` after the start.
  void RunTo(uint64_t ms) { Platform->Loop.RunUntil(1000 + ms); }
  TSlideshow& Show() { return *window->Show; }
  bool PanelShown() { return Show().PresPanel && Show().PresPanel->Visible(); }
  TPoint ButtonCentre(TPresAction action) {
    const TRect r = PresButtonRect(action);
    return TPoint{Show().PresPanelRect.Left + (r.Left + r.Right) / 2, Show().PresPanelRect.Top + (r.Top + r.Bottom) / 2};
  }
  void ClickAt(uint64_t at, TPoint p) {
    Platform->MoveMouse(1000 + at, p);
    RunTo(at + 1);
    Platform->Click(1000 + at + 2);
    RunTo(at + 30);
  }

  TRandom random{5};
  std::unique_ptr<TSSWindow> window;
};

TEST_F(Presentation, AMoveShowsThePanelWhichGoesFiveSecondsLaterUnlessTheCursorRestsOnIt) {
  // Bottom centre of the 1024 x 768 screen, 20 pixels up.
  EXPECT_EQ(Show().PresPanelRect, (TRect{415, 707, 608, 748}));
  RunTo(100);
  EXPECT_FALSE(PanelShown());
  Platform->MoveMouse(1000 + 200, TPoint{100, 100});
  RunTo(300);
  ASSERT_TRUE(PanelShown());
  EXPECT_EQ(Platform->Windows.Forms.back()->Bounds(), Show().PresPanelRect);
  // Another move: five seconds from this one.
  Platform->MoveMouse(1000 + 3000, TPoint{200, 200});
  RunTo(5250);
  EXPECT_TRUE(PanelShown()) << "hidden five seconds after the first move, not the last";
  RunTo(7950);
  EXPECT_TRUE(PanelShown());
  RunTo(8050);
  EXPECT_FALSE(PanelShown());
  // Resting on the panel when the time runs out: it stays.
  Platform->MoveMouse(1000 + 6000, ButtonCentre(TPresAction::ActBack));
  RunTo(15000);
  EXPECT_TRUE(PanelShown());
  EXPECT_FALSE(window->Closed()) << "a presentation does not end by the mouse";
}

TEST_F(Presentation, AClickOutsideMovesOnAndOnThePanelOnlyItsButtonsAct) {
  RunTo(100);
  EXPECT_EQ(Show().CurrentItem, 0);
  ClickAt(1000, TPoint{50, 50});
  EXPECT_EQ(Show().CurrentItem, 1);
  // On the panel but between buttons: nothing.
  ClickAt(1200, TPoint{Show().PresPanelRect.Left + 1, Show().PresPanelRect.Top + 1});
  EXPECT_EQ(Show().CurrentItem, 1);
  // Pause: the show stays; Play disabled at start, now enabled.
  EXPECT_FALSE(Show().PresActionEnabled[size_t(TPresAction::ActPlay)]);
  ClickAt(1400, ButtonCentre(TPresAction::ActPause));
  EXPECT_FALSE(Show().PresentationPlaying);
  EXPECT_TRUE(Show().PresActionEnabled[size_t(TPresAction::ActPlay)]);
  RunTo(20000);
  EXPECT_EQ(Show().CurrentItem, 1) << "a paused show moved on by itself";
  // Back, in order: the item before.
  ClickAt(20100, ButtonCentre(TPresAction::ActBack));
  EXPECT_EQ(Show().CurrentItem, 0);
  ClickAt(20300, ButtonCentre(TPresAction::ActNext));
  EXPECT_EQ(Show().CurrentItem, 1);
  // Play: the next item at once, then every five seconds.
  ClickAt(20500, ButtonCentre(TPresAction::ActPlay));
  EXPECT_EQ(Show().CurrentItem, 2);
  RunTo(20500 + 5000 + 400);
  EXPECT_EQ(Show().CurrentItem, 3);
  // Close ends it at once.
  ClickAt(26000, ButtonCentre(TPresAction::ActClose));
  EXPECT_TRUE(window->Closed());
}

TEST_F(Presentation, ArrowsAndSpaceDriveItAndOnlyEscapeEndsIt) {
  RunTo(100);
  struct TStep {
    uint32_t Key;
    int32_t Item;
    bool Playing;
  } const steps[] = {{VK_RIGHT, 1, true}, {VK_RIGHT, 2, true}, {VK_LEFT, 1, true},
                     {VK_SPACE, 1, false}, {'X', 1, false}, {VK_SPACE, 2, true}};
  uint64_t at = 500;
  for (const TStep& s : steps) {
    SCOPED_TRACE(s.Key);
    Platform->PressKey(1000 + at, s.Key);
    RunTo(at + 200);
    EXPECT_EQ(Show().CurrentItem, s.Item);
    EXPECT_EQ(Show().PresentationPlaying, s.Playing);
    at += 400;
  }
  EXPECT_FALSE(window->Closed());
  Platform->PressKey(1000 + at, VK_ESCAPE);
  RunTo(at + 200);
  EXPECT_TRUE(window->Closed());
}

using PresentationCaptions = testing::TSaverTest;

TEST_F(PresentationCaptions, ThePanelNeverCoversTheCaptionOfThePictureOnScreen) {
  // A picture with the default caption (bottom centre, where the panel goes), one with a caption
  // at the top, and one without.
  Manifest.Strings.Strings[kStringSaverName] = "Captions";
  Manifest.Fixed.Seconds = 5;
  Manifest.Fixed.AllowExe = 1;
  Manifest.Fixed.DisplayOrder = 0;
  for (int i = 0; i < 3; ++i) {
    const std::string file = "p" + std::to_string(i) + ".bmp";
    testing::WriteBytes(Dir / file, testing::BmpBytes(0x808080, 8, 8));
    AddItem(file, ".bmp");
  }
  Manifest.Pictures[0].Entry.CaptionText = "At the beach";
  Manifest.Pictures[1].Entry.CaptionText = "Up here";
  Manifest.Pictures[1].Entry.CaptionAnchor = 2;
  Manifest.Fixed.StartWithFirst = 1;
  Build("captions.exe");
  NewPlatform(true);
  TRandom random{5};
  auto window = std::make_unique<TSSWindow>(Platform->Services(),
                                            TStartInfo{(Dir / "captions.exe").string(), "captions.exe", {}}, random);
  window->FormCreate();
  ASSERT_TRUE(window->Show);
  TSlideshow& show = *window->Show;
  const TRect bottom{415, 707, 608, 748};
  // The first picture's caption: the panel stands above it, clear by the gap, still centred.
  const TRect caption = show.MainCaptionRect;
  ASSERT_FALSE(caption.IsEmpty());
  ASSERT_FALSE(IntersectRect(caption, bottom).IsEmpty()) << "the caption is not where the panel would go";
  EXPECT_EQ(show.PresPanelRect.Left, bottom.Left);
  EXPECT_EQ(show.PresPanelRect.Bottom, caption.Top - kPresPanelCaptionGap);
  Platform->MoveMouse(1000 + 200, TPoint{100, 100});
  Platform->Loop.RunUntil(1000 + 300);
  ASSERT_TRUE(show.PresPanel && show.PresPanel->Visible());
  EXPECT_EQ(show.PresPanel->Bounds(), show.PresPanelRect);
  // The next pictures: a caption at the top leaves the panel at the bottom, and so does none;
  // the shown panel moves with them.
  Platform->Loop.RunUntil(1000 + 5300);
  EXPECT_EQ(show.PresPanelRect, bottom);
  EXPECT_EQ(show.PresPanel->Bounds(), bottom);
  Platform->Loop.RunUntil(1000 + 10600);
  EXPECT_TRUE(show.MainCaptionRect.IsEmpty());
  EXPECT_EQ(show.PresPanelRect, bottom);
  Platform->Windows.Main().Close();
}

}  // namespace
}  // namespace saver
