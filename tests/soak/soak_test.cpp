// The show for a long time on the headless back end: every effect, still pictures of every reader,
// animated GIFs, masks, captions, a logo and a background picture, music, enter sounds, a video and
// items that cannot be decoded, item after item on the virtual clock. The process's resident memory
// and open descriptors are sampled along the way: what the show holds must not grow with the
// number of items it has shown, and nothing it opened may stay open after it ends.
//
// The length is virtual seconds from SAVER_SOAK_SECONDS; without it a short run of a few hundred
// transitions. The full run (a virtual half day) carries the label `long`.
#include "../pictures/picture_fixtures.h"
#include "../slideshow/slideshow_fixture.h"

#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <numeric>

#include "backends/codecs/apng_file.h"
#include "package/item_access.h"
#include "settings/settings.h"
#include "support/saver_fixture.h"
#include "transitions/effect_table.h"
#include "transitions/trans_thread.h"

namespace saver::testing {
namespace {

constexpr uint64_t kShortRunSeconds = 480;
constexpr int kSamples = 200;
// The share by which the last tenth of the samples may exceed the first.
constexpr double kAllowedGrowth = 0.05;

uint64_t RunSeconds() {
  const char* text = std::getenv("SAVER_SOAK_SECONDS");
  if (text && *text) {
    const uint64_t seconds = std::strtoull(text, nullptr, 10);
    if (seconds > 0) return seconds;
  }
  return kShortRunSeconds;
}

// Resident memory in KiB, from the kernel's page counts.
double ResidentKiB() {
  std::ifstream statm("/proc/self/statm");
  uint64_t size = 0, resident = 0;
  statm >> size >> resident;
  return double(resident) * double(sysconf(_SC_PAGESIZE)) / 1024.0;
}

// The open descriptors of the process, each with what it refers to.
std::map<int, std::string> OpenDescriptors() {
  std::map<int, std::string> open;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd", error)) {
    std::error_code linkError;
    const fs::path target = fs::read_symlink(entry.path(), linkError);
    open[std::stoi(entry.path().filename().string())] = linkError ? "?" : target.string();
  }
  return open;
}

double Mean(const std::vector<double>& values, size_t from, size_t count) {
  return std::accumulate(values.begin() + std::ptrdiff_t(from), values.begin() + std::ptrdiff_t(from + count), 0.0) /
         double(count);
}

// Mono 8-bit silence of `ms` milliseconds at 8000 samples a second.
std::string WavBytes(uint32_t ms) {
  const uint32_t samples = ms * 8;
  return "RIFF" + Le32(36 + samples) + "WAVEfmt " + Le32(16) + std::string("\x01\x00\x01\x00", 4) + Le32(8000) +
         Le32(8000) + std::string("\x01\x00\x08\x00", 4) + "data" + Le32(samples) + std::string(samples, '\x80');
}

class SoakTest : public SlideshowFixture {
 protected:
  // The package: one picture item per effect, each playing its own effect, the kinds taking turns;
  // then a video and two items that cannot be decoded, which play the package's selection of all
  // effects. Every fourth picture has a mask, every third a caption, some an enter sound.
  void MakePackage() {
    monitors = {TRect{0, 0, 160, 120}, TRect{160, 0, 320, 120}};
    fonts = true;
    manifest.Fixed.Seconds = 1;
    manifest.Fixed.DisplayOrder = 0;
    manifest.Fixed.EffectSpeed = 8;
    manifest.Fixed.ExitESC = 1;
    manifest.Fixed.RandomColors = 1;
    manifest.Fixed.RandomGradient = 1;
    manifest.Fixed.RepaintBackground = 1;
    std::string all;
    for (int32_t e = 1; e <= kEffectCount; ++e) all += char(e);
    manifest.Strings.Strings[kStringEffectSelection] = all;

    WritePng(dir / "logo.png", 12, 8, Color32(250, 250, 250));
    manifest.Logo.Path = dir / "logo.png";
    manifest.Fixed.LogoExt = ".png";
    manifest.Fixed.LogoPosition = 4;
    manifest.Fixed.LogoTransparentColor = kColorNone;
    WritePng(dir / "tile.png", 16, 16, Color32(20, 40, 60));
    manifest.Background.Path = dir / "tile.png";
    manifest.Fixed.BackPictureExt = ".png";
    manifest.Fixed.BackPictureMode = 0;

    TBitmap32 mask(40, 30);
    mask.Clear(kWhite32);
    mask.FillRect(TRect{0, 0, 20, 30}, kBlack32);
    SavePng(mask, (dir / "mask.png").string());
    manifest.Masks.push_back(TManifestMask{{dir / "mask.png"}, TSCMaskEntry{0, 0, 0, 1}});
    WriteBytes(dir / "mask.bmp", BmpBytes(0xFFFFFF, 30, 30));
    manifest.Masks.push_back(TManifestMask{{dir / "mask.bmp"}, TSCMaskEntry{0, 0, 0, 0}});

    WriteBytes(dir / "enter.wav", WavBytes(300));
    manifest.Sounds.push_back(TManifestSound{{dir / "enter.wav"}, TSCSoundEntry{0, 0, 0, ".wav"}});
    WriteBytes(dir / "music1.wav", WavBytes(2500));
    WriteBytes(dir / "music2.wav", WavBytes(4000));
    manifest.Music.push_back(TManifestMusic{{dir / "music1.wav"}, TSCMusicEntry{0, 0, 0, ".wav"}});
    manifest.Music.push_back(TManifestMusic{{dir / "music2.wav"}, TSCMusicEntry{0, 0, 0, ".wav"}});

    WritePictures();
    for (int32_t i = 0; i < kEffectCount; ++i) {
      TSCPictureEntry& entry = manifest.Pictures[size_t(i)].Entry;
      entry.EffectSelection = std::string(1, char(i + 1));
      entry.ItemEffectSpeed = 6 + i % 5;
      entry.SizeMode = i % 6;
      if (i % 4 == 1) entry.MaskIndex = (i / 4) % 2;
      if (i % 3 == 0) {
        entry.CaptionText = i % 2 ? "Line one\r\nLine two" : "Caption " + std::to_string(i);
        entry.CaptionMultiLine = i % 2;
        entry.CaptionTransparent = i % 5 ? 1 : 0;
        entry.CaptionBackColor = 0x202020;
        entry.CaptionAnchor = i % 9;
        entry.CaptionSize = 10 + i % 12;
      }
      if (i % 10 == 7) entry.EnterSoundIndex = 0;
    }

    WriteBytes(dir / "clip.avi", AviHead(50, 120, 90));  // two seconds
    AddFile(dir / "clip.avi", ".avi").SizeMode = 4;
    std::ofstream(dir / "bad.png", std::ios::binary) << "\x89PNG\r\n\x1a\n not really";
    AddFile(dir / "bad.png", ".png");
    std::ofstream(dir / "bad.gif", std::ios::binary) << "GIF89a\x10";
    AddFile(dir / "bad.gif", ".gif");
  }

  // One still or animated picture per effect, of the kinds in turn.
  void WritePictures() {
    for (int32_t i = 0; i < kEffectCount; ++i) {
      const std::string stem = (dir / ("item" + std::to_string(i))).string();
      const TColor32 colour = ItemColour(i);
      switch (i % 8) {
        case 0:
          WritePng(stem + ".png", 40 + i % 7, 30, colour);
          AddFile(stem + ".png", ".png");
          break;
        case 1:
          WriteJpeg(stem + ".jpg", PhotoLike(64, 48, uint32_t(i)), 80);
          AddFile(stem + ".jpg", ".jpg");
          break;
        case 2:
          // A looping GIF of four frames.
          WriteGif(stem + ".gif", 40, 30, {colour, ItemColour(i + 1), ItemColour(i + 2), ItemColour(i + 3)},
                   {10, 20, 5, 15}, true);
          AddFile(stem + ".gif", ".gif").Duration = 2;
          break;
        case 3:
          WriteBytes(stem + ".bmp", BmpBytes(colour & 0xFFFFFF, 33, 25));
          AddFile(stem + ".bmp", ".bmp");
          break;
        case 4: {
          TTiffSpec tiff;
          tiff.Width = 24;
          tiff.Height = 18;
          tiff.Data.assign(size_t(24 * 18 * 3), uint8_t(40 + i));
          WriteTiff(stem + ".tif", {tiff});
          AddFile(stem + ".tif", ".tif");
          break;
        }
        case 5:
          // Larger than the screen: decoded at a reduced scale where the size mode allows.
          WriteJpeg(stem + ".jpg", PhotoLike(480, 360, uint32_t(i)), 85, 3, true);
          AddFile(stem + ".jpg", ".jpg");
          break;
        case 6: {
          std::vector<TApngFrame> frames;
          for (int f = 0; f < 3; ++f) {
            TBitmap32 picture(30, 30);
            picture.Clear(ItemColour(i + f));
            frames.push_back(TApngFrame{picture, 50});
          }
          SaveAnimatedPng(frames, stem + ".png");
          AddFile(stem + ".png", ".png");
          break;
        }
        default:
          // A GIF that plays once.
          WriteGif(stem + ".gif", 50, 20, {colour, ItemColour(i + 2), ItemColour(i + 4)}, {5, 5, 5}, false);
          AddFile(stem + ".gif", ".gif");
          break;
      }
    }
  }
};

TEST_F(SoakTest, ManyItemsAndTransitionsLeaveMemoryAndDescriptorsAsTheyWere) {
  const uint64_t runMs = RunSeconds() * 1000;
  // Resident memory is to show what the show holds, not what the allocator keeps: by default the
  // C library raises its threshold for giving large blocks their own mapping each time one is
  // freed, after which freed bitmaps stay in its heap or not depending on what lies above them,
  // and the resident size swings by several bitmaps from sample to sample. A fixed threshold
  // gives every bitmap its own mapping, returned when the bitmap goes.
#ifdef __GLIBC__
  mallopt(M_MMAP_THRESHOLD, 64 * 1024);
#endif
  MakePackage();
  const std::map<int, std::string> descriptorsBefore = OpenDescriptors();
  const auto realStart = std::chrono::steady_clock::now();
  Start();
  ASSERT_FALSE(Closed());
  ASSERT_TRUE(platform->Dialogs.Shown.empty());

  // Every transition, counted with its effect when its first step is on the canvas.
  std::vector<int64_t> effectPlays(kEffectCount + 1, 0);
  int64_t transitions = 0;
  window->Engine.Observers.OnStepDone = [&](int32_t step) {
    if (step != 1) return;
    ++transitions;
    if (TTransThread* thread = window->Engine.TransThread.load()) {
      if (thread->FEffect >= 0 && thread->FEffect <= kEffectCount) ++effectPlays[size_t(thread->FEffect)];
    }
  };
  // Every item the show loads after the first comes from its timer.
  int64_t itemLoads = 1;
  window->Show->Timer.OnTimer = [&, next = window->Show->Timer.OnTimer] {
    ++itemLoads;
    next();
  };
  // The media players' log would grow with the run: it is tallied and emptied as it goes.
  std::map<std::string, int64_t> opens;
  const auto tallyMedia = [&] {
    for (const TMediaLogEntry& e : platform->Media.Log)
      if (e.Op == "open") ++opens[e.Player];
    platform->Media.Log.clear();
  };
  int64_t gifFramesSeen = 0;

  // Warm-up: every item once, so that caches, the font engine's faces and the allocator's pools
  // have their working size before the first sample.
  const size_t items = manifest.Pictures.size();
  while (transitions < int64_t(items) && Now() < THeadlessOptions{}.StartTime + runMs) {
    RunFor(1000);
    tallyMedia();
  }
  ASSERT_GE(transitions, int64_t(kEffectCount)) << "the warm-up did not go round the items";
  const uint64_t measureStart = Now();
  ASSERT_LT(measureStart, THeadlessOptions{}.StartTime + runMs) << "the run is shorter than its warm-up";
  const uint64_t interval = std::max<uint64_t>(1, (THeadlessOptions{}.StartTime + runMs - measureStart) / kSamples);
  const int64_t transitionsAtStart = transitions;

  std::vector<double> resident, descriptors;
  for (int s = 0; s < kSamples; ++s) {
    RunFor(interval);
    ASSERT_FALSE(Closed()) << "the show ended by itself";
    tallyMedia();
    if (window->Show->Gif && window->Show->GifFrameIndex > 0) ++gifFramesSeen;
    resident.push_back(ResidentKiB());
    descriptors.push_back(double(OpenDescriptors().size()));
  }
  const int64_t measuredTransitions = transitions - transitionsAtStart;

  // The end: Escape, then everything the run made is let go.
  platform->PressKey(Now() + 10, VK_ESCAPE);
  RunFor(2000);
  ASSERT_TRUE(Closed());
  tallyMedia();
  const fs::path work = dir / "work";
  // Only the copies of the logo, the background picture and the exit banner stay for the next run.
  std::vector<std::string> leftInWork;
  for (const auto& entry : fs::directory_iterator(work)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(kWorkFileLogo, 0) != 0 && name.rfind(kWorkFileBackground, 0) != 0 &&
        name.rfind(kWorkFileExitBanner, 0) != 0)
      leftInWork.push_back(name);
  }
  window.reset();
  platform.reset();
  const std::map<int, std::string> descriptorsAfter = OpenDescriptors();
  const double realSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - realStart).count();

  const size_t tenth = resident.size() / 10;
  const double residentFirst = Mean(resident, 0, tenth), residentLast = Mean(resident, resident.size() - tenth, tenth);
  const double fdsFirst = Mean(descriptors, 0, tenth), fdsLast = Mean(descriptors, descriptors.size() - tenth, tenth);
  std::printf(
      "soak: %llu virtual s in %.1f real s; %lld items loaded, %lld transitions (%lld measured), %lld music and "
      "%lld enter-sound opens, %lld videos; resident %.0f KiB first tenth, %.0f KiB last tenth (%+.2f %%); "
      "descriptors %.1f, %.1f; %zu open before, %zu after\n",
      static_cast<unsigned long long>(runMs / 1000), realSeconds, static_cast<long long>(itemLoads),
      static_cast<long long>(transitions),
      static_cast<long long>(measuredTransitions), static_cast<long long>(opens["SndPlay"]),
      static_cast<long long>(opens["EnterSndPlay"]), static_cast<long long>(opens["MPlay"]), residentFirst,
      residentLast, 100.0 * (residentLast - residentFirst) / residentFirst, fdsFirst, fdsLast, descriptorsBefore.size(),
      descriptorsAfter.size());

  // What ran: every effect, the animations, the sounds and the video, again and again.
  for (int32_t e = 1; e <= kEffectCount; ++e) EXPECT_GE(effectPlays[size_t(e)], 1) << "effect " << e << " never played";
  EXPECT_GE(measuredTransitions, int64_t(items) / 2);
  EXPECT_GT(itemLoads, transitions) << "the video and the items that cannot be decoded were not loaded";
  EXPECT_GT(gifFramesSeen, 0) << "no GIF was seen past its first frame";
  EXPECT_GT(opens["SndPlay"], 1) << "the music did not go on";
  EXPECT_GT(opens["EnterSndPlay"], 1);
  EXPECT_GT(opens["MPlay"], 1);

  // What it cost: no growth from the first tenth to the last, nothing left open or behind.
  EXPECT_LT(residentLast, residentFirst * (1 + kAllowedGrowth));
  EXPECT_LE(fdsLast, fdsFirst * (1 + kAllowedGrowth));
  EXPECT_EQ(descriptorsAfter, descriptorsBefore);
  EXPECT_EQ(leftInWork, std::vector<std::string>{});
}

}  // namespace
}  // namespace saver::testing
