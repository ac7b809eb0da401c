// The music and the enter sounds of a whole run on the headless back end, whose players last as
// long as their WAV files: which melody plays when, in which order, and which work files exist.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/application.h"
#include "backends/headless/headless_media.h"
#include "backends/headless/headless_platform.h"
#include "package/item_access.h"
#include "package/package_writer.h"
#include "settings/settings.h"
#include "support/temp_folder.h"

namespace saver {
namespace {

namespace fs = std::filesystem;

// A WAV file of silence lasting `ms` (1000 one-byte samples a second).
void WriteWav(const fs::path& file, uint32_t ms) {
  // At 1000 one-byte samples a second, the byte count equals the milliseconds. Unsigned 8-bit
  // samples rest at 0x80, so this value is silence.
  std::string data(ms, '\x80');
  auto le32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  // The RIFF size leaves out its own 8-byte header: 4 bytes for WAVE, 24 for the format chunk and
  // 8 for the data chunk's header make 36, plus the samples.
  std::string wav = "RIFF" + le32(uint32_t(36 + data.size())) + "WAVEfmt " + le32(16);
  // Format 1 (PCM) with one channel, then the sample rate and the byte rate, then one byte per
  // sample frame and 8 bits. The explicit length 4 is needed because the literals contain zero
  // bytes.
  wav += std::string("\x01\x00\x01\x00", 4) + le32(1000) + le32(1000) + std::string("\x01\x00\x08\x00", 4);
  wav += "data" + le32(uint32_t(data.size())) + data;
  std::ofstream(file, std::ios::binary) << wav;
}

// One play as rebuilt from the media log by Plays. The zero Length also marks a play still waiting
// for its end.
struct TPlay {
  uint64_t Start = 0;
  uint64_t Length = 0;  // until its successful end; 0 when it did not end
  std::string File;
};

// Tests fill the manifest, call Run, and then read the media log and the work folder. Manifest and
// settings store last through the whole test, while every Run makes a new platform and so starts
// with an empty log.
class MusicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir / "work");
    player = dir / "player";
    // RunSaver plays the show inside the test process, so the player handed to BuildSaver need not
    // be a real program.
    std::ofstream(player, std::ios::binary) << std::string(4096, '\x7f');
    // The defaults replace the whole manifest, so they must come before the name, the seconds and
    // the picture are put in.
    manifest = DefaultManifest();
    manifest.Strings.Strings[kStringSaverName] = "Music Saver";
    manifest.Fixed.Seconds = 5;
    AddPicture();
  }

  // One picture: an 8 x 8 white 24-bit bitmap written by hand.
  void AddPicture() {
    const fs::path bmp = dir / "picture.bmp";
    std::string file = "BM";
    auto le32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    // A row is 8 x 3 = 24 bytes, already a multiple of four, so the bitmap needs no row padding.
    const std::string pixels(8 * 8 * 3, '\xff');
    // The pixels start at 54, after the 14-byte file header and the 40-byte info header.
    file += le32(uint32_t(54 + pixels.size())) + le32(0) + le32(54) + le32(40) + le32(8) + le32(8);
    file += std::string("\x01\x00\x18\x00", 4) + le32(0) + le32(uint32_t(pixels.size())) + le32(2835) + le32(2835) +
            le32(0) + le32(0) + pixels;
    std::ofstream(bmp, std::ios::binary) << file;
    TManifestPicture item;
    item.File.Path = bmp;
    item.Entry = DefaultPictureEntry();
    item.Entry.Ext = ".bmp";
    manifest.Pictures.push_back(item);
  }

  // Built-in melodies of these lengths (milliseconds).
  void AddMelodies(std::initializer_list<uint32_t> lengths) {
    for (uint32_t ms : lengths) {
      // The length is part of the file name, so melodies of different lengths get separate files,
      // and the tests can tell from a play's length which melody it was.
      const fs::path file = dir / ("melody" + std::to_string(ms) + ".wav");
      WriteWav(file, ms);
      TManifestMusic music;
      music.File.Path = file;
      music.Entry.Ext = ".wav";
      manifest.Music.push_back(music);
    }
  }

  // Runs the full-screen saver until Escape at `endAt` virtual milliseconds after the start.
  void Run(uint64_t endAt) {
    const fs::path saver = dir / "music.scr";
    // The package is built anew on every call, so a test may change the manifest between two runs.
    BuildSaver(manifest, player, saver);
    THeadlessOptions options;
    options.WorkFolder = (dir / "work").string();
    options.StartTime = startTime;  // the run seeds its random source from the clock
    platform = std::make_unique<THeadlessPlatform>(options);
    platform->Services().Settings = &store;
    // The key press is queued before the run because RunSaver returns only when the show is over.
    // Without it a looping show would not come back.
    platform->PressKey(options.StartTime + endAt, VK_ESCAPE);
    TStartInfo start{saver.string(), saver.string(), {"/s"}};
    TRandom random;
    RunSaver(platform->Services(), start, random);
  }

  // The plays of one player, each with the time to its successful end.
  std::vector<TPlay> Plays(const std::string& name) const {
    std::vector<TPlay> plays;
    for (const TMediaLogEntry& e : platform->Media.Log) {
      if (e.Player != name) continue;
      if (e.Op == "play") plays.push_back(TPlay{e.Time, 0, e.File});
      // An end belongs to the latest play, and only the first successful one counts. A play cut
      // off by Escape has no such end and keeps length 0.
      if (e.Op == "notify" && e.Status == TMediaStatus::Successful && !plays.empty() && plays.back().Length == 0)
        plays.back().Length = e.Time - plays.back().Start;
    }
    return plays;
  }
  std::vector<uint64_t> Lengths(const std::string& name = "SndPlay") const {
    std::vector<uint64_t> lengths;
    for (const TPlay& play : Plays(name)) lengths.push_back(play.Length);
    return lengths;
  }
  std::vector<std::string> WorkFiles() const {
    std::vector<std::string> names;
    // A directory is listed in no fixed order, so the names are sorted below to give a stable
    // result.
    for (const auto& entry : fs::directory_iterator(dir / "work")) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  void SetOwnPlaylist(const std::vector<std::string>& items) {
    auto settings = store.OpenKey(SettingsKeyPath("Music Saver"), true);
    settings->WriteBool("UseCustomPlaylist", true);
    auto list = store.OpenKey(PlaylistKeyPath("Music Saver"), true);
    // The entries are named item0, item1 and so on, in playing order. An empty string is written
    // like any other entry.
    for (size_t i = 0; i < items.size(); ++i) list->WriteString("item" + std::to_string(i), items[i]);
  }

  // Members are initialised in the order of their declaration, so the folder must stand before
  // dir, which takes its path.
  testing::TTempFolder folder{"music-"};
  fs::path dir = folder.Path(), player;
  TManifest manifest;
  TMemorySettingsStore store;
  uint64_t startTime = 1000;
  std::unique_ptr<THeadlessPlatform> platform;
};

TEST(SoundLength, WavMidiAndMp3ByTheirContent) {
  testing::TTempFolder folder{"length-"};
  const auto write = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(folder.Path() / name, std::ios::binary) << bytes;
    return (folder.Path() / name).string();
  };
  WriteWav(folder.Path() / "a.wav", 1234);
  // One track at 96 ticks a quarter note: one second a quarter for two quarters (running status
  // for the note off), then half a second a quarter for one more.
  const std::string track = std::string("\x00\xFF\x51\x03\x0F\x42\x40", 7) +   // tempo 1 000 000 us
                            std::string("\x00\x90\x3C\x40", 4) +                    // note on
                            std::string("\x81\x40\x3C\x00", 4) +                    // +192, running status
                            std::string("\x00\xFF\x51\x03\x07\xA1\x20", 7) +   // tempo 500 000 us
                            std::string("\x60\x90\x3C\x00", 4) +                    // +96
                            std::string("\x00\xFF\x2F\x00", 4);                     // end of track
  // MIDI stores its numbers with the high byte first, the reverse of the WAV fields.
  const auto be32 = [](uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
  // The header says format 0, one track and 0x60 = 96 ticks a quarter note. In the track, the
  // delta bytes 81 40 mean 1 x 128 + 64 = 192 ticks: two quarters at one second, plus one at half
  // a second, give 2500 ms.
  const std::string midi = "MThd" + be32(6) + std::string("\x00\x00\x00\x01\x00\x60", 6) + "MTrk" +
                           be32(uint32_t(track.size())) + track;
  // 100 frames of MPEG 1 Layer III at 128 kbit/s and 44.1 kHz (417 bytes, 1152 samples each),
  // after an ID3v2 tag of 20 bytes.
  std::string frames;
  // The 4-byte header and 413 zero bytes make the 417-byte frame. 100 x 1152 samples at 44100 Hz
  // last 2612 ms, with the fraction dropped.
  for (int i = 0; i < 100; ++i) frames += std::string("\xFF\xFB\x90\x00", 4) + std::string(413, '\0');
  // The tag's last size byte, 0x14, gives the 20 bytes that follow. They must be skipped, since
  // the tagged file is expected to last exactly as long as the plain one.
  const std::string id3 = std::string("ID3\x03\x00\x00\x00\x00\x00\x14", 10) + std::string(20, '\0');
  struct TCase {
    std::string Path;
    std::optional<uint64_t> Ms;
  } const cases[] = {
      {(folder.Path() / "a.wav").string(), 1234},
      {write("a.mid", midi), 2500},
      {write("a.mp3", frames), 2612},
      {write("tagged.mp3", id3 + frames), 2612},
      {write("text.mp3", "not a sound at all"), std::nullopt},
      {write("truncated.mid", midi.substr(0, 20)), std::nullopt},
      {(folder.Path() / "missing.wav").string(), std::nullopt},
  };
  // Unrecognised, cut-off and missing files must give no value at all, which differs from a length
  // of 0.
  for (const TCase& c : cases) EXPECT_EQ(SoundLengthMs(c.Path), c.Ms) << c.Path;
}

TEST_F(MusicTest, BuiltInPlaylistsPlayInTheirOrderLoopOrStop) {
  struct TCase {
    const char* Name;
    std::vector<uint32_t> Melodies;
    bool Loop, Shuffle, OneRandom;
    std::vector<uint64_t> Expected;  // the lengths played, in order; empty: check by rule below
  } const cases[] = {
      {"one melody, once", {2000}, false, false, false, {2000}},
      {"one melody, looped", {2000}, true, false, false, {2000, 2000, 2000, 2000, 0}},
      {"three in order, once", {1000, 2000, 3000}, false, false, false, {1000, 2000, 3000}},
      {"three in order, looped", {1000, 2000, 3000}, true, false, false, {1000, 2000, 3000, 1000, 0}},
      {"no melodies, shuffled", {}, true, true, false, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // All cases share one fixture, so the melodies of the previous case must go first.
    manifest.Music.clear();
    for (uint32_t ms : c.Melodies) AddMelodies({ms});
    manifest.Fixed.Loop = c.Loop;
    manifest.Fixed.ShuffleMelody = c.Shuffle;
    manifest.Fixed.PlayOneRandom = c.OneRandom;
    // Escape at 8.5 seconds falls inside a looped play, hence the closing 0 in the looped cases:
    // four plays of 2000 ms end by about 8000, and the fifth is cut off.
    Run(8500);
    EXPECT_EQ(Lengths(), c.Expected);
    // Every play is of the melody's work file, and none is left behind.
    for (const TPlay& play : Plays("SndPlay")) EXPECT_EQ(play.File, "SSSND.wav");
    EXPECT_EQ(std::count(WorkFiles().begin(), WorkFiles().end(), "SSSND.wav"), 0);
  }
}

TEST_F(MusicTest, ShuffledWithoutLoopPlaysEachOnceThenSilence) {
  AddMelodies({1000, 2000, 3000, 4000});
  manifest.Fixed.ShuffleMelody = 1;
  manifest.Fixed.Loop = 0;
  for (uint64_t start : {1000u, 2345u, 7777u}) {
    startTime = start;
    // The four melodies take 10 seconds together. The other five leave room for an unwanted fifth
    // play to show up in the count.
    Run(15000);
    std::vector<uint64_t> lengths = Lengths();
    ASSERT_EQ(lengths.size(), 4u);
    // The order depends on the seed, so only the set of lengths is compared.
    std::sort(lengths.begin(), lengths.end());
    EXPECT_EQ(lengths, (std::vector<uint64_t>{1000, 2000, 3000, 4000}));
  }
}

TEST_F(MusicTest, ShuffledAndLoopedEachPassPlaysEveryMelodyOnce) {
  AddMelodies({1000, 2000, 3000});
  manifest.Fixed.ShuffleMelody = 1;
  manifest.Fixed.Loop = 1;
  // Two passes of 6 seconds fit into this time, and the third has just begun when Escape comes.
  Run(12500);
  const std::vector<uint64_t> lengths = Lengths();
  ASSERT_GE(lengths.size(), 6u);
  for (size_t pass = 0; pass < 2; ++pass) {
    // Sorting each group of three separately proves that no melody repeats before a pass is
    // complete. Sorting all six together would miss that.
    std::vector<uint64_t> one(lengths.begin() + long(3 * pass), lengths.begin() + long(3 * pass + 3));
    std::sort(one.begin(), one.end());
    EXPECT_EQ(one, (std::vector<uint64_t>{1000, 2000, 3000})) << "pass " << pass;
  }
}

TEST_F(MusicTest, OneRandomOfThreeRepeatsThatOne) {
  AddMelodies({1000, 2000, 3000});
  manifest.Fixed.PlayOneRandom = 1;
  manifest.Fixed.Loop = 1;
  std::vector<uint64_t> chosen;
  for (uint64_t start : {1000u, 1001u, 2002u, 3003u, 4004u, 5005u}) {
    startTime = start;
    // Even the longest melody, 3000 ms, ends twice within 6.5 seconds, so there is always a repeat
    // to compare.
    Run(6500);
    const std::vector<uint64_t> lengths = Lengths();
    ASSERT_GE(lengths.size(), 2u);
    // The last play is left out because Escape may have cut it off, which leaves its length at 0.
    for (size_t i = 0; i + 1 < lengths.size(); ++i) EXPECT_EQ(lengths[i], lengths[0]);
    chosen.push_back(lengths[0]);
  }
  std::sort(chosen.begin(), chosen.end());
  // After sorting, the first and last are equal only if all six runs chose the same melody.
  EXPECT_NE(chosen.front(), chosen.back()) << "the draw never changed with the run's seed";
}

TEST_F(MusicTest, MuteSilencesMusicAndEnterSoundsButNotTheShow) {
  AddMelodies({1000});
  WriteWav(dir / "enter.wav", 300);
  TManifestSound sound;
  sound.File.Path = dir / "enter.wav";
  sound.Entry.Ext = ".wav";
  manifest.Sounds.push_back(sound);
  // The picture names its enter sound by position in the manifest's sound list, so 0 is the sound
  // just added.
  manifest.Pictures[0].Entry.EnterSoundIndex = 0;
  manifest.Fixed.Loop = 0;
  manifest.Fixed.Mute = 1;
  Run(3000);
  // The whole log is empty, so a muted run does not even open a player.
  EXPECT_TRUE(platform->Media.Log.empty());

  // The same package without the mute must be heard, which shows that the silence above came from
  // the setting.
  manifest.Fixed.Mute = 0;
  Run(3000);
  EXPECT_EQ(Lengths("SndPlay"), (std::vector<uint64_t>{1000}));
  const std::vector<TPlay> enter = Plays("EnterSndPlay");
  ASSERT_EQ(enter.size(), 1u);
  EXPECT_EQ(enter[0].File, "SSESND.wav");
  EXPECT_EQ(enter[0].Length, 300u);
  // The saver's finish deletes the enter sound's work file too.
  const std::vector<std::string> left = WorkFiles();
  EXPECT_EQ(std::count(left.begin(), left.end(), "SSESND.wav"), 0);
}

TEST_F(MusicTest, OwnPlaylistStopsAtAMissingFileOrAnEmptyEntryAndIsNeverDeleted) {
  AddMelodies({5000});  // the built-in one must not play
  WriteWav(dir / "first.wav", 1000);
  WriteWav(dir / "third.wav", 1000);
  struct TCase {
    std::vector<std::string> Items;
    std::vector<uint64_t> Expected;
  } const cases[] = {
      {{(dir / "first.wav").string(), (dir / "missing.wav").string(), (dir / "third.wav").string()}, {1000}},
      {{(dir / "first.wav").string(), "", (dir / "third.wav").string()}, {1000}},
      {{(dir / "first.wav").string(), (dir / "third.wav").string()}, {1000, 1000}},
  };
  manifest.Fixed.Loop = 0;
  for (const TCase& c : cases) {
    // The stored settings are cleared before each case. Otherwise the third entry of the longer
    // list before could follow the two of the last case and be played as well.
    store.DeleteKey(SettingsKeyPath("Music Saver"));
    SetOwnPlaylist(c.Items);
    Run(5000);
    EXPECT_EQ(Lengths(), c.Expected);
    // SSSND.wav is the work file of a built-in melody. Its absence shows that the built-in list
    // does not step in when the user's own list stops early.
    for (const TPlay& play : Plays("SndPlay")) EXPECT_NE(play.File, "SSSND.wav");
    EXPECT_TRUE(fs::exists(dir / "first.wav"));
    EXPECT_TRUE(fs::exists(dir / "third.wav"));
  }
}

}  // namespace
}  // namespace saver
