#pragma once
// What the real player does alike on Linux and on Windows, as one table of scenarios. The
// end-to-end tests play each scenario on the Linux player under Xvfb (e2e_saver_test.cpp), the
// Wine tests on the Windows player under Wine (wine_saver_test.cpp), each through a driver of its
// own that builds and starts the saver, looks at the screen, sends input and sees how the program
// ends. What only one system has stays in that system's own tests.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "draw/bitmap32.h"
#include "e2e_support.h"

namespace saver::e2e {

// How long a step may take; each driver says how long that is on its system.
enum class TWait {
  Picture,        // a picture or window appears
  Follow,         // the preview follows its host's new size
  Quiet,          // the saver must still run after this long
  EndAfterInput,  // the saver ends after the input that ends it
  End,            // the saver ends after its message was answered or its host went
};

// A place on the screen, from its centre (or, with FromTop, Dy from its top edge), and the colour
// expected there.
struct TSpot {
  int32_t Dx, Dy;
  uint32_t Colour;
  bool FromTop = false;
};

enum class TAction {
  WriteBitmap,          // File, W x H of Colour, beside the manifest
  Build,                // the driver's show of two pictures on green, with Items among its items
  PrepareFirstPicture,  // what the first picture must look like, known before the saver starts
  Damage,               // the saver's last Bytes cut off
  Start,                // the saver with Args
  StartPreview,         // the saver with /p and the host window
  ExpectFirstPicture,   // the first picture as prepared
  WaitForSpots,         // a screenshot with all Spots at once within Wait
  ExpectSpots,          // Spots on the next screenshot
  MoveMouse,            // the pointer moved by W, H
  ExpectRunning,        // the saver still runs after Wait
  ExpectEnd,            // the saver ended within Wait with Status
  ExpectNoItemWorkFiles,
  AnswerPackageMessage,  // the package message shows, waits, and is answered
  OpenHost,              // a host window of W x H
  ExpectPreviewFills,    // the preview fills the host's W x H within Wait
  ResizeHost,            // the host window made W x H
  CloseHost,
  ExpectHostEnded,
};

struct TStep {
  TAction Action;
  std::string Why = {};  // what failed, when the step fails
  TWait Wait = TWait::Picture;
  std::vector<TSpot> Spots = {};
  std::vector<std::string> Args = {};
  std::string File = {};
  std::string Items = {};
  int32_t W = 0, H = 0;
  uint32_t Colour = 0;
  int64_t Bytes = 0;
  int Status = 0;
};

struct TSaverScenario {
  const char* Name;
  std::vector<TStep> Steps;
};

// What a system's tests provide to play the scenarios.
class ISaverDriver {
 public:
  virtual ~ISaverDriver() = default;
  virtual std::chrono::milliseconds Time(TWait wait) const = 0;
  virtual void WriteBitmap(const std::string& file, int32_t w, int32_t h, uint32_t colour) = 0;
  virtual void Build(const std::string& extraItems) = 0;
  virtual void PrepareFirstPicture() = 0;
  virtual void Damage(int64_t bytes) = 0;
  virtual void Start(const std::vector<std::string>& args) = 0;
  virtual void StartPreview() = 0;
  // The saver last started.
  virtual TChild& Saver() = 0;
  virtual TBitmap32 Shot() = 0;
  virtual void Xdotool(const std::vector<std::string>& args) = 0;
  virtual void ExpectFirstPicture() = 0;
  virtual void ExpectNoItemWorkFiles() = 0;
  virtual void AnswerPackageMessage() = 0;
  virtual void OpenHost(int32_t w, int32_t h) = 0;
  virtual void ExpectPreviewFills(int32_t w, int32_t h, std::chrono::milliseconds within) = 0;
  virtual void ResizeHost(int32_t w, int32_t h) = 0;
  virtual void CloseHost() = 0;
  virtual void ExpectHostEnded() = 0;
};

// The colours of the shows of the scenarios (0xAARRGGBB, as on screen).
inline constexpr uint32_t kScenarioGreen = 0xFF00FF00u, kScenarioBlue = 0xFF0000FFu,
                          kScenarioYellow = 0xFFFFFF00u;

// The second picture of the drivers' shows: a blue 100 x 100 picture centred at its own size on
// the green background, with nothing of the first picture left.
inline const std::vector<TSpot> kSecondPictureAlone = {
    {0, 0, kScenarioBlue},   {0, 100, kScenarioGreen, true}, {-48, -48, kScenarioBlue},
    {47, 47, kScenarioBlue}, {-53, 0, kScenarioGreen},       {0, 53, kScenarioGreen},
};

inline const std::vector<TSaverScenario>& SaverScenarios() {
  using A = TAction;
  static const std::vector<TSaverScenario> scenarios = {
      {"ShowsTheFirstPictureThenTheSecondAndEndsOnAMouseMove",
       {
           {.Action = A::Build},
           {.Action = A::PrepareFirstPicture},
           {.Action = A::Start, .Args = {"/s"}},
           {.Action = A::ExpectFirstPicture},
           // After the display time and a transition the second one stands alone on the
           // background. The transition's frames may pass through these colours at these places
           // too, so all of them must hold at once: the transition has ended.
           {.Action = A::WaitForSpots, .Why = "no second picture", .Wait = TWait::Picture, .Spots = kSecondPictureAlone},
           {.Action = A::ExpectSpots, .Spots = kSecondPictureAlone},
           // The pointer starts where the window was shown: 5 pixels is not a move, 6 are.
           {.Action = A::MoveMouse, .W = 5, .H = 5},
           {.Action = A::ExpectRunning, .Why = "a move of 5 pixels ended the saver", .Wait = TWait::Quiet},
           {.Action = A::MoveMouse, .W = 1, .H = 0},
           {.Action = A::ExpectEnd, .Why = "the saver still runs after the mouse moved", .Wait = TWait::EndAfterInput,
            .Status = 0},
           {.Action = A::ExpectNoItemWorkFiles},
       }},
      {"ADamagedSaverShowsThePackageMessageAndFails",
       {
           {.Action = A::Build},
           // Without its last bytes the package's closing record is gone.
           {.Action = A::Damage, .Bytes = 10},
           {.Action = A::Start, .Args = {"/s"}},
           {.Action = A::AnswerPackageMessage},
           {.Action = A::ExpectEnd, .Why = "the saver still runs after its message was answered", .Wait = TWait::End,
            .Status = 1},
       }},
      {"PreviewFillsTheHostWindowFollowsItsSizeAndEndsWithIt",
       {
           {.Action = A::WriteBitmap, .File = "preview.bmp", .W = 64, .H = 48, .Colour = kScenarioYellow},
           {.Action = A::Build, .Items = "preview = \"preview.bmp\"\n"},
           {.Action = A::OpenHost, .W = 200, .H = 150},
           {.Action = A::StartPreview},
           {.Action = A::ExpectPreviewFills, .Wait = TWait::Picture, .W = 200, .H = 150},
           {.Action = A::ResizeHost, .W = 300, .H = 220},
           {.Action = A::ExpectPreviewFills, .Wait = TWait::Follow, .W = 300, .H = 220},
           {.Action = A::CloseHost},
           {.Action = A::ExpectEnd, .Why = "the preview outlived its host window", .Wait = TWait::End, .Status = 0},
           {.Action = A::ExpectHostEnded},
       }},
  };
  return scenarios;
}

// The spots that do not hold on `shot`, as text; empty when all hold.
inline std::string SpotsAmiss(const TBitmap32& shot, const std::vector<TSpot>& spots) {
  std::string amiss;
  for (const TSpot& spot : spots) {
    const int32_t x = shot.Width() / 2 + spot.Dx, y = spot.FromTop ? spot.Dy : shot.Height() / 2 + spot.Dy;
    if (x < 0 || y < 0 || x >= shot.Width() || y >= shot.Height()) {
      amiss += "(" + std::to_string(x) + ", " + std::to_string(y) + ") is off the screen; ";
    } else if (!Near(shot.Pixel(x, y), spot.Colour)) {
      amiss += "at (" + std::to_string(x) + ", " + std::to_string(y) + "): " + Hex(shot.Pixel(x, y)) + ", expected " +
               Hex(spot.Colour) + "; ";
    }
  }
  return amiss;
}

// Plays the scenario's steps in order; a step that fails fatally ends it.
inline void PlayScenario(ISaverDriver& driver, const TSaverScenario& scenario) {
  for (const TStep& step : scenario.Steps) {
    switch (step.Action) {
      case TAction::WriteBitmap:
        driver.WriteBitmap(step.File, step.W, step.H, step.Colour);
        break;
      case TAction::Build:
        driver.Build(step.Items);
        break;
      case TAction::PrepareFirstPicture:
        driver.PrepareFirstPicture();
        break;
      case TAction::Damage:
        driver.Damage(step.Bytes);
        break;
      case TAction::Start:
        driver.Start(step.Args);
        break;
      case TAction::StartPreview:
        driver.StartPreview();
        break;
      case TAction::ExpectFirstPicture:
        driver.ExpectFirstPicture();
        break;
      case TAction::WaitForSpots:
        ASSERT_TRUE(PollUntil(driver.Time(step.Wait), [&] { return SpotsAmiss(driver.Shot(), step.Spots).empty(); }))
            << step.Why;
        break;
      case TAction::ExpectSpots: {
        const std::string amiss = SpotsAmiss(driver.Shot(), step.Spots);
        EXPECT_TRUE(amiss.empty()) << amiss;
        break;
      }
      case TAction::MoveMouse:
        driver.Xdotool({"mousemove_relative", "--", std::to_string(step.W), std::to_string(step.H)});
        break;
      case TAction::ExpectRunning:
        EXPECT_FALSE(driver.Saver().WaitFor(driver.Time(step.Wait))) << step.Why;
        break;
      case TAction::ExpectEnd: {
        const std::optional<int> status = driver.Saver().WaitFor(driver.Time(step.Wait));
        ASSERT_TRUE(status) << step.Why;
        EXPECT_EQ(*status, step.Status);
        break;
      }
      case TAction::ExpectNoItemWorkFiles:
        driver.ExpectNoItemWorkFiles();
        break;
      case TAction::AnswerPackageMessage:
        driver.AnswerPackageMessage();
        break;
      case TAction::OpenHost:
        driver.OpenHost(step.W, step.H);
        break;
      case TAction::ExpectPreviewFills:
        driver.ExpectPreviewFills(step.W, step.H, driver.Time(step.Wait));
        break;
      case TAction::ResizeHost:
        driver.ResizeHost(step.W, step.H);
        break;
      case TAction::CloseHost:
        driver.CloseHost();
        break;
      case TAction::ExpectHostEnded:
        driver.ExpectHostEnded();
        break;
    }
    if (::testing::Test::HasFatalFailure()) return;
  }
}

}  // namespace saver::e2e
