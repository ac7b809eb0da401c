// The saverkit program as a user runs it: its exit status, what it prints, what it writes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include <nlohmann/json.hpp>
#include <turbojpeg.h>

#include "backends/codecs/png_file.h"
#include "package/item_access.h"
#include "package/manifest.h"
#include "package/package_reader.h"
#include "package/package_writer.h"
#include "package/test_support.h"
#include "pictures/picture_reader.h"
#include "pictures/codecs.h"
#include "programs/saverkit/photo_reduce.h"
#include "saverkit_fixture.h"
#include "support/video_heads.h"

namespace saver {
namespace {

using test::AddInput;
using test::BuildTestSaver;
using test::RandomBytes;
using test::ReadFile;
using test::TTempFolder;
using test::WriteFile;
using test::Saverkit;
using test::TRun;
using test::kExampleDir;


// Code points of a UTF-8 text, decoded here independently of the program.
std::vector<uint32_t> CodePoints(const std::string& utf8) {
  // Each pass reads one lead byte and takes one, two or three bytes with it. The text must be
  // well-formed: the bytes after a lead byte are masked but not checked.
  std::vector<uint32_t> points;
  for (size_t i = 0; i < utf8.size();) {
    const auto b = uint8_t(utf8[i]);
    if (b < 0x80) {
      points.push_back(b);
      i += 1;
    } else if ((b & 0xE0) == 0xC0) {
      // Two bytes carry 5 + 6 bits: C3 A9 gives 3 << 6 | 0x29 = 0xE9.
      points.push_back(uint32_t(b & 0x1F) << 6 | (uint8_t(utf8[i + 1]) & 0x3F));
      i += 2;
    } else {
      // A lead byte of another kind fails the test here, but the loop still moves on by three and
      // so comes to an end. For three bytes the parts are 4 + 6 + 6 bits: E2 82 AC gives 0x2000 |
      // 0x80 | 0x2C = 0x20AC.
      EXPECT_EQ(b & 0xF0, 0xE0) << "only code points below U+10000 expected";
      points.push_back(uint32_t(b & 0x0F) << 12 | uint32_t(uint8_t(utf8[i + 1]) & 0x3F) << 6 |
                       (uint8_t(utf8[i + 2]) & 0x3F));
      i += 3;
    }
  }
  return points;
}

// The characters of Windows-1252 bytes, from the code page's published table: 0x80 to 0x9F are
// its own, the five it leaves undefined keep their number, every other byte is Latin-1.
std::vector<uint32_t> ByteValues(const std::string& bytes) {
  static const uint32_t kHigh[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                     0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
  std::vector<uint32_t> values;
  for (char c : bytes) {
    // The cast matters where char is signed: byte 0x80 would be negative there and miss the table.
    // As unsigned it picks entry 0, which is 0x20AC, while 0xE9 lies past the table's range and
    // stays 0xE9.
    const uint8_t b = uint8_t(c);
    values.push_back(b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : b);
  }
  return values;
}

// A TOML basic string holding these code points: controls, quotes and backslashes escaped.
std::string TomlString(const std::vector<uint32_t>& points) {
  std::string out = "\"";
  for (uint32_t cp : points) {
    // This test comes before the range tests below, since controls, quotes and backslashes are
    // also under 0x80 and would otherwise be written raw. The controls from 0x80 to 0x9F are
    // escaped as well.
    if (cp < 0x20 || cp == 0x7F || cp == '"' || cp == '\\' || (cp >= 0x80 && cp < 0xA0)) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04X", unsigned(cp));
      out += escape;
    } else if (cp < 0x80) {
      out += char(cp);
    } else if (cp < 0x800) {
      // The reverse of the two-byte case in CodePoints: 0xE9 becomes 0xC0 | 3 and 0x80 | 0x29,
      // that is C3 A9.
      out += char(0xC0 | (cp >> 6));
      out += char(0x80 | (cp & 0x3F));
    } else {
      // Three bytes reach up to 0xFFFF, so callers must pass no higher point. 0x20AC becomes E2 82
      // AC.
      out += char(0xE0 | (cp >> 12));
      out += char(0x80 | ((cp >> 6) & 0x3F));
      out += char(0x80 | (cp & 0x3F));
    }
  }
  return out + "\"";
}

// Status 2 stands for a wrong command line, while the tests below expect 1 when a well-formed
// command fails at its work. The files named here are not made by the test, so a program that
// opened them before judging its arguments would give another status or message.
TEST_F(Saverkit, BadUsageExitsWithStatusTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"frobnicate"},
      {"build"},
      {"build", "m.toml"},
      {"build", "m.toml", "-o"},
      {"build", "m.toml", "-o", "out", "extra"},
      {"build", "m.toml", "-o", "out", "--fast"},
      {"inspect"},
      {"inspect", "a", "b"},
      {"inspect", "--xml", "a"},
      {"extract", "only-one"},
      {"extract", "a", "b", "c"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(::testing::PrintToString(args));
    const TRun run = Run(args);
    EXPECT_EQ(run.Status, 2);
    EXPECT_NE(run.Err.find("usage: saverkit"), std::string::npos) << run.Err;
    // The usage text goes to the error stream, so a script that reads the output of a wrong call
    // gets nothing.
    EXPECT_EQ(run.Out, "");
  }
}

// Help that was asked for is a success: it exits with 0 and goes to the standard output, unlike
// the usage text after a mistake.
TEST_F(Saverkit, HelpListsTheCommands) {
  const TRun run = Run({"--help"});
  EXPECT_EQ(run.Status, 0);
  for (const char* command : {"build", "inspect", "extract"}) EXPECT_NE(run.Out.find(command), std::string::npos);
  const TRun build = Run({"build", "--help"});
  EXPECT_EQ(build.Status, 0);
  EXPECT_NE(build.Out.find("usage: saverkit build MANIFEST.toml -o OUT [--player PATH]"), std::string::npos);
  const TRun version = Run({"--version"});
  EXPECT_EQ(version.Status, 0);
  // Searching backwards from position 0 can match only at the very start, so this tests a prefix;
  // the version after it is left open.
  EXPECT_EQ(version.Out.rfind("saverkit ", 0), 0u) << version.Out;
}

// Without --player a saver gets the portable player where scripts/portable built it, else the
// player beside saverkit; the last line names it, and the saver begins with exactly that file.
TEST_F(Saverkit, TheLastLineNamesThePlayerTheSaverWasMadeWith) {
  const TRun given = Run({"build", (kExampleDir / "manifest.toml").string(), "-o", Path("given.scr"), "--player", Player()});
  ASSERT_EQ(given.Status, 0) << given.Err;
  // The line break in the expected text makes "(given)" the end of its line.
  EXPECT_NE(given.Out.find(Path("given.scr") + ": player " + Player() + " (given)\n"), std::string::npos) << given.Out;

  const TRun build = Run({"build", (kExampleDir / "manifest.toml").string(), "-o", Path("default.scr")});
  ASSERT_EQ(build.Status, 0) << build.Err;
  const std::string prefix = Path("default.scr") + ": player ";
  // The search runs from the end, because the line that names the player comes last. The path is
  // then what lies between the prefix and the next " (": from "/opt/bin/saver (the portable
  // player" it is "/opt/bin/saver".
  const size_t at = build.Out.rfind(prefix);
  ASSERT_NE(at, std::string::npos) << build.Out;
  const std::string rest = build.Out.substr(at + prefix.size());
  const std::string player = rest.substr(0, rest.find(" ("));
  const std::filesystem::path portable = std::filesystem::path(SAVER_PORTABLE_BUILD_DIR) / "bin" / "saver";
  // Which default applies depends on what has been built on this machine, so the test accepts
  // either but holds the path and the reason in brackets to the same choice.
  if (std::filesystem::exists(portable)) {
    EXPECT_EQ(player, portable.string());
    EXPECT_NE(rest.find("(the portable player"), std::string::npos) << rest;
  } else {
    EXPECT_EQ(player, (test::kSaverkit.parent_path() / "saver").string());
    EXPECT_NE(rest.find("(built for this system's libraries"), std::string::npos) << rest;
  }
  const std::string saver = ReadFile(Path("default.scr")), playerBytes = ReadFile(player);
  // The saver must be longer than the player, since the package follows it; this check also keeps
  // the comparison below from passing on a mere copy of the player.
  ASSERT_GT(saver.size(), playerBytes.size());
  EXPECT_EQ(saver.compare(0, playerBytes.size(), playerBytes), 0) << "the saver does not begin with " << player;
}

// Without a preview in the manifest, the settings dialog's preview shows the first picture (not
// a black box): saverkit makes one the size of that window.
TEST_F(Saverkit, WithoutAPreviewOneIsMadeFromTheFirstPicture) {
  // The length of 16 is given because the text holds zero bytes, at the first of which a plain
  // literal would end. The video stands first in the manifest, so the preview must come from the
  // first item that is a picture, not from the first item.
  WriteFile(FDir / "clip.avi", std::string("RIFF\x10\0\0\0AVI LIST", 16));
  WriteFile(FDir / "a.jpg", ReadFile(kExampleDir / "picture01.jpg"));
  WriteFile(FDir / "manifest.toml", "[fixed]\nBackColor1 = 0x00FF00\n"
                                    "[[pictures]]\nfile = \"clip.avi\"\n[[pictures]]\nfile = \"a.jpg\"\nSizeMode = 4\n");
  const TRun build = Run({"build", Path("manifest.toml"), "-o", Path("out.scr"), "--player", Player()});
  ASSERT_EQ(build.Status, 0) << build.Err;
  const TPackage package = ReadPackage(Path("out.scr"));
  ASSERT_GT(package.Fixed.PreviewSize, 0);
  ExtractItem(package, PreviewSource(package), Path("preview.bmp"));
  const TBitmap32 preview = LoadPicture(Path("preview.bmp"));
  ASSERT_EQ(preview.Width(), 152);
  ASSERT_EQ(preview.Height(), 112);
  // The 48 x 36 picture fills the height (149 x 112, centred); the sides show the background.
  const TBitmap32 picture = LoadPicture((kExampleDir / "picture01.jpg").string());
  EXPECT_TRUE(testing::Near(preview.Pixel(76, 56), picture.Pixel(24, 18), 48));
  // The width of 149 leaves three of the 152 columns free, so x = 0 is background. Pure green
  // reads the same whether the manifest's number is taken as red-green-blue or as blue-green-red.
  // The centre, (76, 56), is compared with the source's centre, (24, 18).
  EXPECT_TRUE(testing::Near(preview.Pixel(0, 56), Color32(0, 255, 0), 48));

  // A preview given is kept as it is.
  WriteFile(FDir / "given.toml", "preview = \"" + (kExampleDir / "preview.bmp").string() + "\"\n"
                                 "[[pictures]]\nfile = \"a.jpg\"\n");
  ASSERT_EQ(Run({"build", Path("given.toml"), "-o", Path("given.scr"), "--player", Player()}).Status, 0);
  const TPackage given = ReadPackage(Path("given.scr"));
  ExtractItem(given, PreviewSource(given), Path("given.bmp"));
  // The comparison is of bytes, not pixels: a preview that was decoded and written again would
  // fail even if it looked the same.
  EXPECT_EQ(ReadFile(Path("given.bmp")), ReadFile(kExampleDir / "preview.bmp"));
}

// Each case must end with status 1, a message that starts with the manifest's name and a line
// number, and no output file. The files come first, each broken in its own way, then the manifests
// that use them.
TEST_F(Saverkit, BuildErrorsNameTheManifestLineAndWriteNothing) {
  // Files the player could not show: each is refused by name, with the reason.
  const std::string photo = ReadFile(kExampleDir / "picture01.jpg");
  WriteFile(FDir / "a.jpg", photo);
  WriteFile(FDir / "text.jpg", "jpeg");
  // The first half of a real photo still has a good header, so reading the picture's size would
  // not notice the damage; the build has to look further into the file.
  WriteFile(FDir / "half.jpg", photo.substr(0, photo.size() / 2));
  WriteFile(FDir / "bad.png", "\x89PNG\r\n\x1a\nnot really");
  WriteFile(FDir / "clip.avi", "not a video at all");
  WriteFile(FDir / "clip.mp4", "not a video at all");
  WriteFile(FDir / "clip.webm", "not a video at all");
  WriteFile(FDir / "song.mp3", "ID3 and then some music");
  WriteFile(FDir / "drawing.svg", "<svg/>");
  WriteFile(FDir / "drawing.emf", "not a metafile, but long enough to hold the header of one");
  // A folder with a picture's name exists and passes a test by extension, so it must be refused
  // for what it is.
  std::filesystem::create_directory(FDir / "folder.jpg");
  struct TCase {
    std::string Manifest;
    std::string Says;
  };
  const std::string dir = FDir.Path().string() + "/";
  const TCase cases[] = {
      {"[fixed]\nSeconds = 5\nColour = 3\n", ":3: unknown key \"Colour\""},
      {"[[pictures]]\nfile = \"a.jpg\"\nCaption = \"At the beach\"\n",
       ":3: unknown key \"Caption\" in [[pictures]]; did you mean \"CaptionFont\" or \"CaptionText\"?"},
      {"[[pictures]]\nfile = \"a.jpg\"\nItemEffectSpeed = 2\nEffectSelection = [115, \"Cross Fade\"]\n",
       ":4: EffectSelection: no effect is named \"Cross Fade\"; did you mean \"Crossfade\"?"},
      {"\n[[pictures]]\nfile = \"a.jpg\"\nPackedSize = 3\n", ":4: \"PackedSize\" is computed"},
      {"strings = [\"\xE2\x82\xAB\"]\n", ":1: string 0: \"\xE2\x82\xAB\" (U+20AB) is not a Windows-1252 character; texts are stored in Windows-1252"},
      {"[fixed]\nDisplayOrder = 3\n", ":2: \"DisplayOrder\" = 3: 0 (in turn)"},
      {"[[pictures]]\nfile = \"a.jpg\"\nMaskIndex = 0\n", ":3: \"MaskIndex\" = 0: the manifest has 0 masks"},
      {"[[pictures]]\nfile = \"a.jpg\"\n[[pictures]]\nfile = \"gone.jpg\"\n", ":4: " + dir + "gone.jpg: no such file"},
      {"[[pictures]]\nfile = \"text.jpg\"\n", ":2: " + dir + "text.jpg: JPEG cannot be decoded: Not a JPEG file"},
      {"[[pictures]]\nfile = \"half.jpg\"\n", ":2: " + dir + "half.jpg: truncated"},
      {"[[pictures]]\nfile = \"folder.jpg\"\n", ":2: " + dir + "folder.jpg: not a regular file"},
      {"[[pictures]]\nfile = \"a.jpg\"\nExt = \".png\"\n", ":2: " + dir + "a.jpg: not a readable PNG file: Not a PNG file"},
      {"[[pictures]]\nfile = \"clip.avi\"\n", ":2: " + dir + "clip.avi: not an AVI file"},
      {"[[pictures]]\nfile = \"clip.mp4\"\n", ":2: " + dir + "clip.mp4: not an MPEG-4 or QuickTime video"},
      {"[[pictures]]\nfile = \"clip.webm\"\n", ":2: " + dir + "clip.webm: not a Matroska or WebM video"},
      // A file of a kind no part of the player shows: what each place takes instead.
      {"[[pictures]]\nfile = \"song.mp3\"\n",
       ":2: " + dir + "song.mp3: \".mp3\" is a sound: music goes in [[music]], enter sounds in [[sounds]]"},
      {"[[pictures]]\nfile = \"drawing.svg\"\n",
       ":2: " + dir + "drawing.svg: no reader for \".svg\" files; [[pictures]] takes pictures (.jpg, .jpeg, .jpe, "
       ".jfif, .png, .gif, .bmp, .rle, .dib, .ico, .tif, .tiff, .fax, .wmf, .emf), photos converted when the "
       "saver is built (.webp, .avif, .heic, .heif, .jxl), videos (.asf, .wmv, .avi, .mpeg, .mpg, .mp4, .m4v, "
       ".mov, .mkv, .webm) and Flash movies (.swf, .fla)"},
      {"logo = \"drawing.svg\"\n", ":1: " + dir + "drawing.svg: no reader for \".svg\" files; logo takes pictures (.jpg"},
      {"[[pictures]]\nfile = \"a.jpg\"\nExt = \".xyz\"\n", ":2: " + dir + "a.jpg: no reader for \".xyz\" files"},
      {"[[pictures]]\nfile = \"drawing.emf\"\n", ":2: " + dir + "drawing.emf: not a Windows metafile"},
      {"[[masks]]\nfile = \"bad.png\"\n", ":2: " + dir + "bad.png: truncated"},
      {"logo = \"bad.png\"\n", ":1: " + dir + "bad.png: truncated"},
      {"\nbackground = \"text.jpg\"\n", ":2: " + dir + "text.jpg: JPEG cannot be decoded"},
      {"preview = \"a.jpg\"\n", ":1: " + dir + "a.jpg: not a bitmap"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Manifest);
    WriteFile(FDir / "manifest.toml", c.Manifest);
    const TRun run = Run({"build", Path("manifest.toml"), "-o", Path("out.scr"), "--player", Player()});
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Err.find("manifest.toml" + c.Says), std::string::npos) << run.Err;
    // No case leaves out.scr behind, so the check after each one speaks for that case alone.
    EXPECT_FALSE(std::filesystem::exists(FDir / "out.scr"));
  }
  // An output that cannot be made is named as the user gave it, never by its temporary name.
  WriteFile(FDir / "manifest.toml", "strings = [\"Fine\"]\n");
  const TRun nowhere = Run({"build", Path("manifest.toml"), "-o", Path("no/such/folder/out.scr"), "--player", Player()});
  EXPECT_EQ(nowhere.Status, 1);
  EXPECT_NE(nowhere.Err.find("cannot create " + Path("no/such/folder/out.scr") + ": No such file or directory"),
            std::string::npos)
      << nowhere.Err;
  EXPECT_EQ(nowhere.Err.find("partial"), std::string::npos) << nowhere.Err;
  const TRun missing = Run({"build", Path("nothing.toml"), "-o", Path("out.scr"), "--player", Player()});
  EXPECT_EQ(missing.Status, 1);
  EXPECT_NE(missing.Err.find("cannot read " + Path("nothing.toml") + ": No such file or directory"), std::string::npos)
      << missing.Err;
  // A folder given as the manifest gets the same reason as the folder given as a picture above.
  const TRun folder = Run({"build", FDir.Path().string(), "-o", Path("out.scr"), "--player", Player()});
  EXPECT_EQ(folder.Status, 1);
  EXPECT_NE(folder.Err.find(": not a regular file"), std::string::npos) << folder.Err;
  EXPECT_FALSE(std::filesystem::exists(FDir / "out.scr"));
}

TEST_F(Saverkit, MetafilesAreCheckedByTheirHeaderAndSaidToShowOnWindowsOnly) {
  // A placeable Windows metafile's header and an enhanced metafile's first record.
  std::string placeable("\xD7\xCD\xC6\x9A", 4);
  // With the four bytes before it this makes 44 bytes, enough for the 22-byte placeable header. In
  // the other file " EMF" must start at byte 40, where an enhanced metafile has its signature: 4 +
  // 36 = 40. The rest is zeros, so these pass as metafiles by their headers alone.
  placeable.append(40, '\0');
  std::string enhanced("\x01\0\0\0", 4);
  enhanced.append(36, '\0');
  enhanced += " EMF";
  WriteFile(FDir / "plan.wmf", placeable);
  WriteFile(FDir / "chart.emf", enhanced);
  WriteFile(FDir / "manifest.toml", "[[pictures]]\nfile = \"plan.wmf\"\n[[pictures]]\nfile = \"chart.emf\"\n");
  const TRun run = Run({"build", Path("manifest.toml"), "-o", Path("out.scr"), "--player", Player()});
  // The notice does not fail the build: the status is 0, and both metafiles are in the package.
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_NE(run.Err.find("plan.wmf: a metafile shows on the Windows player only"), std::string::npos) << run.Err;
  EXPECT_NE(run.Err.find("chart.emf: a metafile shows on the Windows player only"), std::string::npos) << run.Err;
  EXPECT_EQ(ReadPackage(Path("out.scr")).Pictures.size(), 2u);
}

// The videos are just heads, enough for the build to recognise their format. The same manifest is
// built twice, so any difference in the messages comes from the player alone.
TEST_F(Saverkit, PhoneVideosAreItemsAndAWindowsSaverWarnsOfTheirDecoders) {
  WriteFile(FDir / "phone.mp4", testing::Mp4Head(2000, 640, 360));
  WriteFile(FDir / "old.MOV", testing::Mp4Head(1000, 320, 240));
  WriteFile(FDir / "screen.webm", testing::WebmHead(3000, 320, 240));
  WriteFile(FDir / "clip.avi", "RIFF" + std::string(4, '\0') + "AVI LIST" + std::string(64, '\0'));
  WriteFile(FDir / "manifest.toml",
            "[[pictures]]\nfile = \"phone.mp4\"\n[[pictures]]\nfile = \"old.MOV\"\n[[pictures]]\nfile = "
            "\"screen.webm\"\n[[pictures]]\nfile = \"clip.avi\"\n");
  // With the Linux player: no warning; the stored extensions say what each item is.
  const TRun linux = Run({"build", Path("manifest.toml"), "-o", Path("linux.scr"), "--player", Player()});
  ASSERT_EQ(linux.Status, 0) << linux.Err;
  EXPECT_EQ(linux.Err.find("warning"), std::string::npos) << linux.Err;
  const TPackage package = ReadPackage(Path("linux.scr"));
  ASSERT_EQ(package.Pictures.size(), 4u);
  EXPECT_EQ(package.Pictures[0].Ext, ".mp4");
  // The extension is stored as the file's name spells it, capitals included, though the format is
  // recognised regardless of case.
  EXPECT_EQ(package.Pictures[1].Ext, ".MOV");
  EXPECT_EQ(package.Pictures[2].Ext, ".webm");  // five bytes: the whole field
  // With a Windows player, each video that needs decoders Windows may lack is named with its format.
  WriteFile(FDir / "saver.scr", "MZ" + std::string(4094, '\0'));
  const TRun windows = Run({"build", Path("manifest.toml"), "-o", Path("windows.scr"), "--player", Path("saver.scr")});
  ASSERT_EQ(windows.Status, 0) << windows.Err;
  // Each text is cut at its first colon so that the bare name can be replaced by the full path:
  // "phone.mp4: the Windows player..." becomes the path of phone.mp4, then ": the Windows
  // player...".
  for (const std::string says : {"phone.mp4: the Windows player plays MPEG-4 videos through the media control "
                                 "interface's \"mpegvideo\" device, which needs DirectShow decoders for MPEG-4",
                                 "old.MOV: the Windows player plays QuickTime videos",
                                 "screen.webm: the Windows player plays WebM videos"})
    EXPECT_NE(windows.Err.find("saverkit build: warning: " + Path(says.substr(0, says.find(':'))) + says.substr(says.find(':'))),
              std::string::npos)
        << says << "\n" << windows.Err;
  // The AVI item is in the same build and must not be named, which shows that the warning depends
  // on the format and not on being a video.
  EXPECT_EQ(windows.Err.find("clip.avi"), std::string::npos) << windows.Err;
}

TEST_F(Saverkit, PlayLogsTheMediaPlayersOperations) {
  // Two melodies of silence, 1 and 2 seconds long (1000 one-byte samples a second).
  const auto wav = [](uint32_t ms) {
    // WAV numbers are little-endian, so the lowest byte comes first: 1000, or 0x3E8, is written as
    // E8 03 00 00.
    const auto le32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    // At 1000 one-byte samples a second the length in milliseconds is also the number of data
    // bytes, so `ms` serves for both. The RIFF size is 36 + ms: 4 for "WAVE", 24 for the format
    // chunk, 8 for the data chunk's header, then the samples. Silence in 8-bit sound is 0x80, the
    // middle of the range, not 0.
    return "RIFF" + le32(36 + ms) + "WAVEfmt " + le32(16) + std::string("\x01\x00\x01\x00", 4) + le32(1000) +
           le32(1000) + std::string("\x01\x00\x08\x00", 4) + "data" + le32(ms) + std::string(ms, '\x80');
  };
  WriteFile(FDir / "one.wav", wav(1000));
  WriteFile(FDir / "two.wav", wav(2000));
  WriteFile(FDir / "a.jpg", ReadFile(kExampleDir / "picture01.jpg"));
  WriteFile(FDir / "manifest.toml",
            "[fixed]\nLoop = 0\n[[pictures]]\nfile = \"a.jpg\"\n"
            "[[music]]\nfile = \"one.wav\"\n[[music]]\nfile = \"two.wav\"\n");
  ASSERT_EQ(Run({"build", Path("manifest.toml"), "-o", Path("music.scr"), "--player", Player()}).Status, 0);
  // Four seconds cover both melodies, 1 + 2 = 3, with a second to spare, in which the log would
  // show a melody started again.
  const TRun play = Run({"play", Path("music.scr"), "--out", Path("frames"), "--seconds", "4", "--media-log",
                         Path("media.jsonl")});
  ASSERT_EQ(play.Status, 0) << play.Err;
  // Both melodies play from the same file name, so the order at 1000 matters: the first is closed
  // before the second is opened. The second runs from 1000 to 3000, and with Loop = 0 nothing
  // follows its close. The whole file is compared, so an extra operation fails the test too.
  const std::string expected =
      "{\"t\": 0, \"player\": \"SndPlay\", \"op\": \"open\", \"file\": \"SSSND.wav\"}\n"
      "{\"t\": 0, \"player\": \"SndPlay\", \"op\": \"play\", \"file\": \"SSSND.wav\"}\n"
      "{\"t\": 1000, \"player\": \"SndPlay\", \"op\": \"notify\", \"file\": \"SSSND.wav\", \"status\": \"successful\"}\n"
      "{\"t\": 1000, \"player\": \"SndPlay\", \"op\": \"close\", \"file\": \"SSSND.wav\"}\n"
      "{\"t\": 1000, \"player\": \"SndPlay\", \"op\": \"open\", \"file\": \"SSSND.wav\"}\n"
      "{\"t\": 1000, \"player\": \"SndPlay\", \"op\": \"play\", \"file\": \"SSSND.wav\"}\n"
      "{\"t\": 3000, \"player\": \"SndPlay\", \"op\": \"notify\", \"file\": \"SSSND.wav\", \"status\": \"successful\"}\n"
      "{\"t\": 3000, \"player\": \"SndPlay\", \"op\": \"close\", \"file\": \"SSSND.wav\"}\n";
  EXPECT_EQ(ReadFile(FDir / "media.jsonl"), expected);
}

TEST_F(Saverkit, InspectJsonUsesTheFieldNames) {
  const std::string saver = BuildExample();
  // The build must mark its output as executable, since a saver is a program that gets started.
  EXPECT_NE(std::filesystem::status(saver).permissions() & std::filesystem::perms::owner_exec,
            std::filesystem::perms::none);
  const TRun run = Run({"inspect", saver, "--json"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  // The ordered type keeps the keys as they stand in the text; the library's plain type sorts
  // them, and the comparisons of order below would then mean nothing.
  const nlohmann::ordered_json json = nlohmann::ordered_json::parse(run.Out);

  std::vector<std::string> top;
  for (const auto& [key, value] : json.items()) top.push_back(key);
  EXPECT_EQ(top, (std::vector<std::string>{"fixed", "strings", "pictures", "masks", "sounds", "music"}));
  std::vector<std::string> fixedKeys, expectedFixed;
  for (const auto& [key, value] : json["fixed"].items()) fixedKeys.push_back(key);
  // The expected names come from the same field tables the package code offers, so a field added
  // there has to appear in the JSON too, at its place.
  for (const auto& field : FixedSizeInfoFields()) expectedFixed.emplace_back(field.Name);
  EXPECT_EQ(fixedKeys, expectedFixed);
  std::vector<std::string> pictureKeys, expectedPicture;
  for (const auto& [key, value] : json["pictures"][0].items()) pictureKeys.push_back(key);
  for (const auto& field : PictureEntryFields()) expectedPicture.emplace_back(field.Name);
  EXPECT_EQ(pictureKeys, expectedPicture);

  // The package is what follows the player, and Player() makes a player of 1,192,960 bytes.
  EXPECT_EQ(json["fixed"]["PackageSize"], std::filesystem::file_size(saver) - 1192960);
  EXPECT_EQ(json["fixed"]["PreviewSize"], 68150);
  EXPECT_EQ(json["fixed"]["PictureCount"], 15);
  EXPECT_EQ(json["fixed"]["StringsSize"], 101);
  EXPECT_EQ(json["fixed"]["LogoTransparentColor"], 0x1FFFFFFF);
  EXPECT_EQ(json["fixed"]["ExitMouseMove"], 1);
  EXPECT_EQ(json["fixed"]["Reserved"], 0);
  EXPECT_EQ(json["pictures"].size(), 15u);
  EXPECT_EQ(json["pictures"][0]["Offset"], 80750);
  EXPECT_EQ(json["pictures"][0]["Ext"], ".jpg");
  EXPECT_EQ(json["pictures"][0]["MaskIndex"], -1);
  EXPECT_EQ(json["strings"].size(), 18u);
  EXPECT_EQ(json["strings"][0], "My Screen Saver");
  EXPECT_TRUE(json["masks"].empty());
  EXPECT_TRUE(json["music"].empty());

  const TRun summary = Run({"inspect", saver});
  EXPECT_EQ(summary.Status, 0);
  EXPECT_NE(summary.Out.find("\"My Screen Saver\""), std::string::npos);
  // Items are counted from 0, so number 14 is the last of the 15 pictures.
  EXPECT_NE(summary.Out.find("picture 14: \".jpg\""), std::string::npos);
}

TEST_F(Saverkit, InspectJsonKeepsEveryByte) {
  std::string all;
  // Appending one char at a time also takes in byte 0, which a text literal would end at.
  for (int b = 0; b < 256; ++b) all += char(b);
  TManifest m = DefaultManifest();
  m.Strings.Strings[3] = all;
  m.Pictures.push_back({AddInput(FDir, "p.jpg", "data"), DefaultPictureEntry()});
  // These are the 120 bytes from 0x80 to 0xF7, all outside ASCII, so a caption copied raw into the
  // JSON would not be valid UTF-8.
  m.Pictures[0].Entry.CaptionText = all.substr(128, 120);
  // The length of 4 is given because the first byte is zero and would otherwise make the text
  // empty.
  m.Pictures[0].Entry.EffectSelection = std::string("\x00\x01\x78\xFF", 4);
  m.Pictures[0].Entry.Ext = "\x81\xE9";
  m.Sounds.push_back({AddInput(FDir, "s.wav", "data"), TSCSoundEntry{0, 0, 0, "\x7F\x90\"\\"}});
  const std::filesystem::path saver = BuildTestSaver(FDir, m);

  const TRun run = Run({"inspect", saver.string(), "--json"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  const nlohmann::json json = nlohmann::json::parse(run.Out);
  // Both sides are worked out by this file's own helpers, the JSON text from UTF-8 and the bytes
  // through the code page table, so an error in the program's conversion cannot cancel itself out.
  EXPECT_EQ(CodePoints(json["strings"][3]), ByteValues(all));
  EXPECT_EQ(CodePoints(json["pictures"][0]["CaptionText"]), ByteValues(all.substr(128, 120)));
  EXPECT_EQ(CodePoints(json["pictures"][0]["EffectSelection"]), (std::vector<uint32_t>{0, 1, 0x78, 0xFF}));
  // Byte 0x81 is one of those the code page leaves undefined; it has to come through under its own
  // number and not be dropped or replaced. 0xE9 is the same number in Latin-1.
  EXPECT_EQ(CodePoints(json["pictures"][0]["Ext"]), (std::vector<uint32_t>{0x81, 0xE9}));
  EXPECT_EQ(CodePoints(json["sounds"][0]["Ext"]), (std::vector<uint32_t>{0x7F, 0x90, '"', '\\'}));
  EXPECT_EQ(CodePoints(json["strings"][3])[0x80], 0x20ACu);  // the euro sign

  // The text of the JSON, given back in a manifest, makes the same 256 bytes.
  WriteFile(FDir / "again.toml", "strings = [\"\", \"\", \"\", " + TomlString(CodePoints(json["strings"][3])) + "]\n");
  const TRun build = Run({"build", Path("again.toml"), "-o", Path("again.scr"), "--player", Player()});
  ASSERT_EQ(build.Status, 0) << build.Err;
  EXPECT_EQ(ReadPackage(Path("again.scr")).Strings.Strings[3], all);
}

TEST_F(Saverkit, AFileWithoutASoundPackageIsReportedByTheReasonAlone) {
  WriteFile(FDir / "plain", RandomBytes(5000, 3));
  WriteFile(FDir / "tiny", "abc");
  std::filesystem::create_directory(FDir / "folder");
  const std::string saver = BuildExample();
  // This file does have a package, but one with an impossible count. Its case below asks only that
  // the message begin with the file's path, not for particular words.
  test::PatchFixed(saver, [](TSCFixedSizeInfo& f) { f.PictureCount = -1; });
  struct TCase {
    std::string File;
    std::string Says;
  };
  const TCase cases[] = {
      {Path("plain"), "no package at the end of " + Path("plain")},
      {Path("tiny"), "no package at the end of " + Path("tiny")},
      {Path("missing"), "cannot open " + Path("missing") + ": No such file or directory"},
      {Path("folder"), "cannot open " + Path("folder") + ": not a regular file"},
      {saver, saver + ": "},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.File);
    // All commands that read a saver must fail alike. The extract and play forms name an output
    // folder, x, which is looked for after the loops.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"inspect", c.File}, {"inspect", c.File, "--json"},
                                                 {"extract", c.File, Path("x")}, {"play", c.File, "--out", Path("x")}}) {
      const TRun run = Run(args);
      EXPECT_EQ(run.Status, 1);
      EXPECT_EQ(run.Out, "");
      // The message must start with the command's own name, args[0], and the reason at once, with
      // nothing in front.
      EXPECT_EQ(run.Err.rfind("saverkit " + args[0] + ": " + c.Says, 0), 0u) << run.Err;
      EXPECT_EQ(run.Err.find("The screen saver can not run"), std::string::npos) << run.Err;
    }
  }
  // Checked once, after all the cases: a failed extract or play must not even make its folder.
  EXPECT_FALSE(std::filesystem::exists(FDir / "x"));
}

TEST_F(Saverkit, ExtractWritesEveryItemAndAManifestThatRebuildsThePackage) {
  const std::string saver = BuildExample();
  const TRun run = Run({"extract", saver, Path("items")});
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(ReadFile(FDir / "items" / "preview.bmp"), ReadFile(kExampleDir / "preview.bmp"));
  for (int i = 0; i < 15; ++i) {
    char extracted[32], original[32];
    std::snprintf(extracted, sizeof extracted, "picture-%03d.jpg", i);
    // The extracted names count from 000 and the example's from 01, so picture-000.jpg is compared
    // with picture01.jpg.
    std::snprintf(original, sizeof original, "picture%02d.jpg", i + 1);
    EXPECT_EQ(ReadFile(FDir / "items" / extracted), ReadFile(kExampleDir / original)) << extracted;
  }
  // Built again onto the saver itself: its package is replaced by an identical one.
  const TRun rebuild = Run({"build", Path("items/manifest.toml"), "-o", Path("again.scr"), "--player", saver});
  ASSERT_EQ(rebuild.Status, 0) << rebuild.Err;
  // The manifest that extract wrote must therefore hold every setting and not just the items: one
  // lost field would change the package's bytes.
  EXPECT_EQ(ReadFile(FDir / "again.scr"), ReadFile(saver));
}

TEST_F(Saverkit, ExtractReportsItemsOutsideTheFile) {
  TManifest m = DefaultManifest();
  m.Pictures.push_back({AddInput(FDir, "a.jpg", RandomBytes(3000, 1)), DefaultPictureEntry()});
  m.Pictures.push_back({AddInput(FDir, "b.jpg", RandomBytes(3000, 2)), DefaultPictureEntry()});
  // The extension is set by hand because the entries are made in code, not read from a manifest;
  // extract names its files by it.
  for (auto& picture : m.Pictures) picture.Entry.Ext = ".jpg";
  const std::filesystem::path saver = BuildTestSaver(FDir, m);
  // Picture 0 now claims more data than the file holds.
  TPackage p = ReadPackage(saver.string());
  p.Pictures[0].PackedSize = 0;
  p.Pictures[0].Size = 0x7FFFFFFF;
  std::string bytes = ReadFile(saver);
  const auto record = EncodePictureEntry(p.Pictures[0]);
  // The record of picture 0 stands at the start of the pictures block. It is overwritten by one of
  // equal length, so nothing behind it moves and picture 1 can still be found.
  bytes.replace(size_t(p.BlockStart(TPackageBlock::Pictures)), record.size(), reinterpret_cast<const char*>(record.data()),
                record.size());
  WriteFile(saver, bytes);

  // One bad item does not stop the rest: picture 1 is still written in full. The status is 1 all
  // the same, and no manifest is left, as it would name a file that is not there.
  const TRun run = Run({"extract", saver.string(), Path("items")});
  EXPECT_EQ(run.Status, 1);
  EXPECT_NE(run.Err.find("picture 0 not extracted"), std::string::npos) << run.Err;
  EXPECT_FALSE(std::filesystem::exists(FDir / "items" / "picture-000.jpg"));
  EXPECT_EQ(ReadFile(FDir / "items" / "picture-001.jpg"), ReadFile(FDir / "b.jpg"));
  EXPECT_FALSE(std::filesystem::exists(FDir / "items" / "manifest.toml"));
  // A write that was broken off must not leave its temporary file in the folder.
  for (const auto& file : std::filesystem::directory_iterator(FDir / "items"))
    EXPECT_EQ(file.path().string().find(".partial"), std::string::npos) << file.path();
}

TEST_F(Saverkit, BuildWarnsOfLegalButSurprisingChoices) {
  WriteFile(FDir / "a.jpg", ReadFile(kExampleDir / "picture01.jpg"));  // 48 x 36
  struct TCase {
    std::string Manifest;
    std::string Warning;  // empty: no warning
  };
  // Thirty times 48 x 36 is 1440 x 1080. The third case names no SizeMode and gets the same
  // warning through Stretch = 0 in [fixed], so the picture's default follows that setting.
  // SizeMode = 4 has nothing to warn of.
  const TCase cases[] = {
      {"strings = [\"Nothing\"]\n", "warning: the manifest has no [[pictures]]"},
      {"[[pictures]]\nfile = \"a.jpg\"\nSizeMode = 0\n", "warning: " + Path("a.jpg") + ": a 48 x 36 picture is enlarged 30 times"},
      {"[fixed]\nStretch = 0\n[[pictures]]\nfile = \"a.jpg\"\n", "enlarged 30 times"},
      {"[[pictures]]\nfile = \"a.jpg\"\nSizeMode = 4\n", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Manifest);
    WriteFile(FDir / "manifest.toml", c.Manifest);
    const TRun run = Run({"build", Path("manifest.toml"), "-o", Path("out.scr"), "--player", Player()});
    // A warning leaves the build a success: the status is 0 and the saver is written in every
    // case.
    EXPECT_EQ(run.Status, 0) << run.Err;
    if (c.Warning.empty())
      EXPECT_EQ(run.Err, "");
    else
      EXPECT_NE(run.Err.find(c.Warning), std::string::npos) << run.Err;
    EXPECT_TRUE(std::filesystem::exists(FDir / "out.scr"));
  }
}

// A w x h JPEG whose left half is red and right half blue, carrying an EXIF orientation tag
// (none for 0), as a phone writes a photo taken with the phone turned.
std::string TurnedPhoto(int w, int h, int orientation) {
  // The bytes start as zero, so green stays 0 and needs no assignment.
  std::vector<uint8_t> rgb(size_t(w) * size_t(h) * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &rgb[(size_t(y) * size_t(w) + size_t(x)) * 3];
      p[0] = x < w / 2 ? 255 : 0;
      p[2] = x < w / 2 ? 0 : 255;
    }
  tjhandle encoder = tjInitCompress();
  unsigned char* out = nullptr;
  unsigned long size = 0;
  // With `out` null the library allocates the buffer, which is copied and then released with
  // tjFree. Colour at 4:2:0 makes the blocks 16 x 16 pixels, which decides below whether a photo
  // can be turned without loss.
  EXPECT_EQ(tjCompress2(encoder, rgb.data(), w, 0, h, TJPF_RGB, &out, &size, TJSAMP_420, 95, 0), 0);
  std::string jpeg(reinterpret_cast<char*>(out), size);
  tjFree(out);
  tjDestroy(encoder);
  if (orientation == 0) return jpeg;
  // APP1 "Exif", little-endian TIFF header, IFD0 with the one orientation entry.
  std::string exif("\xFF\xE1\x00\x22"
                   "Exif\0\0"
                   "II\x2A\x00\x08\x00\x00\x00"
                   "\x01\x00"
                   "\x12\x01\x03\x00\x01\x00\x00\x00",
                   28);
  // The orientation is the low byte of the entry's four-byte value. The segment is then 28 + 1 + 7
  // = 36 bytes long; its length field says 0x22, or 34, because the two marker bytes are not
  // counted.
  exif += char(orientation);
  exif += std::string(7, '\0');  // the value's padding and the next-IFD offset
  // A JPEG starts with a two-byte marker that must stay first, so the EXIF segment goes in
  // directly behind it.
  return jpeg.substr(0, 2) + exif + jpeg.substr(2);
}

TEST_F(Saverkit, PhotosTakenTurnedAreStoredAndShownUpright) {
  struct TCase {
    const char* Name;
    int Width, Height, Orientation;
    bool Upright;  // the manifest's `upright`
  };
  // The sizes choose the method: 64 x 32 is made of whole 16-pixel blocks and can be turned
  // without decoding, 60 x 30 is not and has to be encoded again.
  const TCase cases[] = {
      {"TurnedRightLossless", 64, 32, 6, true},
      {"TurnedLeftLossless", 64, 32, 8, true},
      {"TurnedRightReencoded", 60, 30, 6, true},  // edges that are not whole blocks
      {"UprightOff", 64, 32, 6, false},
      {"NoOrientation", 64, 32, 0, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteFile(FDir / "photo.jpg", TurnedPhoto(c.Width, c.Height, c.Orientation));
    WriteFile(FDir / "manifest.toml", std::string("[fixed]\nBackColor1 = 0x00FF00\nBackColor2 = 0x00FF00\n") +
                                          "[[pictures]]\nfile = \"photo.jpg\"\nSizeMode = 2\n" +
                                          (c.Upright ? "" : "upright = false\n"));
    const TRun build = Run({"build", Path("manifest.toml"), "-o", Path("photo.scr"), "--player", Player()});
    ASSERT_EQ(build.Status, 0) << build.Err;
    // Other programs honour the tag: a turned photo must no longer say it needs turning (the
    // lossless turn keeps the EXIF data with orientation 1, a re-encoded photo has none).
    std::filesystem::remove_all(FDir / "items");
    ASSERT_EQ(Run({"extract", Path("photo.scr"), Path("items")}).Status, 0);
    const std::string stored = ReadFile(FDir / "items" / "picture-000.jpg");
    const size_t tag = stored.find(std::string("\x12\x01\x03\x00\x01\x00\x00\x00", 8));
    // The eight bytes searched for are the entry's tag, type and count, so the value follows at
    // once, at tag + 8. A file without the entry counts as 0.
    const int storedOrientation = tag == std::string::npos ? 0 : uint8_t(stored[tag + 8]);
    // With 64 columns the turned photo keeps its tag, now 1; with 60 it has none, so 0. With
    // `upright` off the 6 has to stay, since the pixels still need turning, and a photo that had
    // no tag gets none.
    EXPECT_EQ(storedOrientation, c.Upright && c.Orientation != 0 ? (c.Width % 16 == 0 ? 1 : 0) : c.Orientation);
    // Frames of the case before would otherwise still be there and could be taken for this one's.
    std::filesystem::remove_all(FDir / "frames");
    const TRun play = Run({"play", Path("photo.scr"), "--out", Path("frames"), "--seconds", "1", "--size", "320x240"});
    ASSERT_EQ(play.Status, 0) << play.Err;
    const TBitmap32 frame = LoadPng(Path("frames/frame-0001.png"));
    // The picture at its own size, centred on the green background.
    const bool turned = c.Upright && (c.Orientation == 6 || c.Orientation == 8);
    const int w = turned ? c.Height : c.Width, h = turned ? c.Width : c.Height;
    // The 64 x 32 photo turned is 32 x 64, so it starts at (144, 88) of the 320 x 240 frame.
    const int left = (320 - w) / 2, top = (240 - h) / 2;
    const auto red = [](TColor32 p) { return ((p >> 16) & 0xFF) > 200 && (p & 0xFF) < 60; };
    const auto blue = [](TColor32 p) { return (p & 0xFF) > 200 && ((p >> 16) & 0xFF) < 60; };
    const auto green = [](TColor32 p) { return ((p >> 8) & 0xFF) > 200 && ((p >> 16) & 0xFF) < 60; };
    // One pixel outside the expected edge must be background. A photo shown unturned would be
    // wider than expected and cover this point, so the check catches a wrong size as well as a
    // wrong place.
    EXPECT_TRUE(green(frame.Pixel(left - 1, top + h / 2))) << "the picture is wider than it should be";
    EXPECT_TRUE(green(frame.Pixel(left + w / 2, top - 1))) << "the picture is taller than it should be";
    // Once turned, the halves lie one above the other, so the samples are taken at one and three
    // quarters of the height; otherwise they are taken at the same parts of the width.
    const TColor32 first = turned ? frame.Pixel(left + w / 2, top + h / 4) : frame.Pixel(left + w / 4, top + h / 2);
    const TColor32 second = turned ? frame.Pixel(left + w / 2, top + 3 * h / 4) : frame.Pixel(left + 3 * w / 4, top + h / 2);
    // Orientation 8 is put right by a quarter turn to the left, which brings the left, red half to
    // the bottom; 6 turns to the right and brings it to the top.
    if (turned && c.Orientation == 8) {
      EXPECT_TRUE(blue(first) && red(second)) << "turned left, the red half ends at the bottom";
    } else {
      EXPECT_TRUE(red(first) && blue(second));
    }
  }
}

TEST(ReducedSize, PhotosFarLargerThanA4KScreenOrThanThePlayerShowsAreReduced) {
  struct TCase {
    int32_t W, H;
    bool OwnSize;
    std::optional<TPictureSize> Reduced;
    // The first limit is a 3840 x 2160 screen, turned for portrait photos, covered at least twice
    // over. 8000 x 6000 does so, as 8000 / 3840 is 2.08, and shrinks by the larger of 3840 / 8000
    // and 2160 / 6000, that is 0.48. 6000 x 4000 reaches 1.56 and stays. The second is the pixel
    // limit: 40000 x 2000 is 80 million, so both sides shrink by the root of 67,108,864 /
    // 80,000,000, about 0.916.
    bool ToTheLimit;
  } const cases[] = {
      {4000, 3000, false, std::nullopt, false},                 // a 12-megapixel phone photo: as it is
      {6000, 4000, false, std::nullopt, false},                 // covers a 4K screen less than twice over
      {8000, 6000, false, TPictureSize{3840, 2880}, false},     // 48 megapixels
      {12000, 9000, false, TPictureSize{3840, 2880}, false},    // 108 megapixels
      {12000, 8000, false, TPictureSize{3840, 2560}, false},
      {6000, 8000, false, TPictureSize{2880, 3840}, false},     // portrait: a 4K screen turned
      {40000, 2000, false, TPictureSize{36635, 1831}, true},    // a panorama past the limit
      {30000, 3000, false, TPictureSize{25905, 2590}, true},
      {12000, 9000, true, TPictureSize{9459, 7094}, true},      // own size: only the limit
      {8000, 6000, true, std::nullopt, false},
      {0, 100, false, std::nullopt, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.W) + " x " + std::to_string(c.H) + (c.OwnSize ? " own size" : ""));
    const std::optional<TReduction> r = ReducedSize(c.W, c.H, c.OwnSize);
    ASSERT_EQ(r.has_value(), c.Reduced.has_value());
    // Where no reduction is expected there is no size to compare, and reading the empty result
    // would be an error.
    if (!r) continue;
    EXPECT_EQ(r->Size.Width, c.Reduced->Width);
    EXPECT_EQ(r->Size.Height, c.Reduced->Height);
    EXPECT_EQ(r->ToTheLimit, c.ToTheLimit);
    // The sides are rounded to whole pixels, and the product must stay within the limit even so.
    // It is taken in 64 bits so that it cannot overflow for large sides.
    EXPECT_LE(uint64_t(r->Size.Width) * uint64_t(r->Size.Height), kMaxPicturePixels);
  }
}

TEST_F(Saverkit, PhotosFarLargerThanAScreenNeedsAreReducedSayingSo) {
  // A 48-megapixel photo taken with the phone turned, a 48-megapixel PNG, one that the player
  // could not show at its own size, and a 12-megapixel photo.
  WriteFile(FDir / "turned.jpg", TurnedPhoto(8000, 6000, 6));
  TBitmap32 halves(8000, 6000);
  halves.FillRect(TRect{0, 0, 4000, 6000}, Color32(255, 0, 0));
  halves.FillRect(TRect{4000, 0, 8000, 6000}, Color32(0, 0, 255));
  SavePng(halves, Path("halves.png"));
  // At its own size this photo is held to the pixel limit alone: 72 million pixels are too many,
  // and both sides shrink by about 0.965, to 8688 x 7723.
  WriteFile(FDir / "huge.jpg", TurnedPhoto(9000, 8000, 0));
  WriteFile(FDir / "phone.jpg", TurnedPhoto(4000, 3000, 0));
  WriteFile(FDir / "manifest.toml", "[[pictures]]\nfile = \"turned.jpg\"\n[[pictures]]\nfile = \"halves.png\"\n"
                                    "[[pictures]]\nfile = \"huge.jpg\"\nSizeMode = 2\n[[pictures]]\nfile = \"phone.jpg\"\n");
  const TRun build = Run({"build", Path("manifest.toml"), "-o", Path("big.scr"), "--player", Player()});
  ASSERT_EQ(build.Status, 0) << build.Err;
  for (const std::string& says :
       {Path("turned.jpg") + ": reduced from 6000 x 8000 to 2880 x 3840 pixels, which still cover a 3840 x 2160 "
                             "screen (stored again as JPEG at quality 95)",
        Path("halves.png") + ": reduced from 8000 x 6000 to 3840 x 2880 pixels, which still cover a 3840 x 2160 "
                             "screen (stored as PNG, without further loss)",
        Path("huge.jpg") + ": reduced from 9000 x 8000 to 8688 x 7723 pixels, the most the player shows, "
                           "67,108,864 pixels (8192 x 8192) (stored again as JPEG at quality 95)"})
    EXPECT_NE(build.Err.find("saverkit build: " + says), std::string::npos) << says << "\n" << build.Err;
  // The phone photo is in the same build and must pass without a word.
  EXPECT_EQ(build.Err.find("phone.jpg"), std::string::npos) << build.Err;
  const TPackage package = ReadPackage(Path("big.scr"));
  ASSERT_EQ(package.Pictures.size(), 4u);
  EXPECT_EQ(package.Pictures[0].Ext, ".jpg");
  EXPECT_EQ(package.Pictures[1].Ext, ".png");
  std::filesystem::remove_all(FDir / "items");
  ASSERT_EQ(Run({"extract", Path("big.scr"), Path("items")}).Status, 0);
  // Upright, then reduced: the red half on top.
  const TBitmap32 turned = LoadPicture(Path("items/picture-000.jpg"));
  ASSERT_EQ(turned.Width(), 2880);
  ASSERT_EQ(turned.Height(), 3840);
  // The seam between the halves lies at y = 1920, and both samples are about a thousand rows away
  // from it. The tolerance is for the JPEG encoding.
  EXPECT_TRUE(testing::Near(turned.Pixel(1440, 900), Color32(255, 0, 0), 24));
  EXPECT_TRUE(testing::Near(turned.Pixel(1440, 2900), Color32(0, 0, 255), 24));
  const TBitmap32 png = LoadPicture(Path("items/picture-001.png"));
  ASSERT_EQ(png.Width(), 3840);
  ASSERT_EQ(png.Height(), 2880);
  // The seam at x = 4000 falls on 4000 x 0.48 = 1920 exactly, so no column mixes the two colours.
  // As PNG adds no loss, the columns on either side are compared without a tolerance.
  EXPECT_EQ(png.Pixel(1919, 1440), Color32(255, 0, 0));
  EXPECT_EQ(png.Pixel(1920, 1440), Color32(0, 0, 255));
  const TPictureSize huge = ReadPictureSize(Path("items/picture-002.jpg"));
  EXPECT_EQ(huge.Width, 8688);
  EXPECT_EQ(huge.Height, 7723);
  // Equal bytes, not just an equal size: a photo that needs no reduction must not be encoded
  // again.
  EXPECT_EQ(ReadFile(FDir / "items" / "picture-003.jpg"), ReadFile(FDir / "phone.jpg")) << "a phone photo changed";
}

TEST_F(Saverkit, ALogoWithSmoothEdgesAndATransparentColourIsKeyedWithoutAFringe) {
  // A white disc whose edge fades out over eight pixels, and an 80 % white square.
  TBitmap32 logo(64, 32);
  logo.Clear(0);
  for (int32_t y = 0; y < 32; ++y)
    for (int32_t x = 0; x < 32; ++x) {
      const double d = std::hypot(x - 15.5, y - 15.5);
      // Alpha grows by 32 for each pixel inwards from the rim, so it is 128 at a distance of 11.5
      // from the centre and reaches 255 at about 7.5. The clamp holds it at 0 outside the disc and
      // at 255 inside.
      const int alpha = std::clamp(int((15.5 - d) * 32), 0, 255);
      logo.SetPixel(x, y, Color32(255, 255, 255, uint8_t(alpha)));
    }
  // An alpha of 204 is 80 % of 255.
  logo.FillRect(TRect{40, 8, 56, 24}, Color32(255, 255, 255, 204));
  SavePng(logo, Path("logo.png"));
  WriteFile(FDir / "a.jpg", ReadFile(kExampleDir / "picture01.jpg"));
  WriteFile(FDir / "manifest.toml", "logo = \"logo.png\"\n[fixed]\nLogoTransparentColor = 0xFF00FF\n"
                                    "[[pictures]]\nfile = \"a.jpg\"\n");
  const TRun build = Run({"build", Path("manifest.toml"), "-o", Path("logo.scr"), "--player", Player()});
  ASSERT_EQ(build.Status, 0) << build.Err;
  EXPECT_NE(build.Err.find(Path("logo.png") + ": "), std::string::npos) << build.Err;
  EXPECT_NE(build.Err.find(" half-transparent pixels are made opaque in their own colour or left out"),
            std::string::npos)
      << build.Err;
  // The stored logo: every pixel the key colour or white, and the 80 % square white.
  const TPackage package = ReadPackage(Path("logo.scr"));
  EXPECT_EQ(package.Fixed.LogoExt, ".png");
  ExtractItem(package, LogoSource(package), Path("stored.png"));
  const TBitmap32 stored = LoadPicture(Path("stored.png"));
  ASSERT_EQ(stored.Width(), 64);
  // Each pixel falls into one of three groups. A pixel blended with magenta would be neither pure
  // white nor the exact key colour, so it lands in `other`, which must stay empty.
  int keyed = 0, white = 0, other = 0;
  for (int32_t y = 0; y < 32; ++y)
    for (int32_t x = 0; x < 64; ++x) {
      const TColor32 p = stored.Pixel(x, y);
      if (p == Color32(255, 0, 255)) ++keyed;
      else if (p == Color32(255, 255, 255)) ++white;
      else ++other;
    }
  EXPECT_EQ(other, 0) << "pixels mixed with the key colour";
  // The square gives 16 x 16 = 256 white pixels, so the disc has to give at least 345. This fails
  // if the soft edge is thrown away too freely.
  EXPECT_GT(white, 600);
  EXPECT_EQ(stored.Pixel(48, 16), Color32(255, 255, 255)) << "the 80 % white square is not white";
  // As the player draws it on its background: no pixel of magenta's hue anywhere.
  std::filesystem::remove_all(FDir / "frames");
  const TRun play = Run({"play", Path("logo.scr"), "--out", Path("frames"), "--seconds", "1", "--size", "320x240"});
  ASSERT_EQ(play.Status, 0) << play.Err;
  const TBitmap32 frame = LoadPng(Path("frames/frame-0001.png"));
  for (int32_t y = 0; y < 32; ++y)
    for (int32_t x = 0; x < 64; ++x) {
      const TColor32 p = frame.Pixel(x, y);
      const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      // Magenta's hue shows as red and blue both well above green. White and grey have all three
      // equal and pass, and so does a plain red or a plain blue.
      EXPECT_FALSE(r > g + 40 && b > g + 40) << x << "," << y << " is pinkish: " << std::hex << p;
    }
  // Without a transparent colour the transparent parts show white: the author is told.
  WriteFile(FDir / "plain.toml", "logo = \"logo.png\"\n[[pictures]]\nfile = \"a.jpg\"\n");
  // The same logo is built without a key colour. This is a warning and not an error, so the saver
  // is still made.
  const TRun plain = Run({"build", Path("plain.toml"), "-o", Path("plain.scr"), "--player", Player()});
  ASSERT_EQ(plain.Status, 0) << plain.Err;
  EXPECT_NE(plain.Err.find("warning: " + Path("logo.png") + ": its transparent parts show white"), std::string::npos)
      << plain.Err;
}

TEST_F(Saverkit, BuildShowsProgressOnLargeInputs) {
  // The literal is split before "AVI" because a \x escape takes in every hex digit that follows,
  // and A is one. The 20 MB of filling make this the large input.
  WriteFile(FDir / "big.avi", "RIFF\xF8\xFF\x3F\x01" "AVI " + std::string(20 << 20, 'v'));
  WriteFile(FDir / "manifest.toml", "[[pictures]]\nfile = \"big.avi\"\npacked = false\n");
  const TRun run = Run({"build", Path("manifest.toml"), "-o", Path("big.scr"), "--player", Player()});
  ASSERT_EQ(run.Status, 0) << run.Err;
  // Progress goes to the error stream, so it stays out of output that a script reads.
  EXPECT_NE(run.Err.find("100%"), std::string::npos) << run.Err;
  WriteFile(FDir / "small.jpg", ReadFile(kExampleDir / "picture01.jpg"));
  WriteFile(FDir / "small.toml", "[[pictures]]\nfile = \"small.jpg\"\nSizeMode = 4\n");
  const TRun small = Run({"build", Path("small.toml"), "-o", Path("small.scr"), "--player", Player()});
  // The small picture must leave the error stream quite empty, with neither progress nor a
  // warning; SizeMode = 4 avoids the one about enlarging.
  EXPECT_EQ(small.Err, "");
}

TEST_F(Saverkit, ThePlayerDefaultsToThePortableOneElseTheSaverBuiltBeside) {
  const std::filesystem::path portable = std::filesystem::path(SAVER_PORTABLE_BUILD_DIR) / "bin" / "saver";
  // The expected player is chosen by the same rule the program follows, so the test holds whether
  // or not the portable player has been built here.
  const std::filesystem::path player = std::filesystem::exists(portable) ? portable : std::filesystem::path(SAVER_PLAYER);
  WriteFile(FDir / "manifest.toml", "strings = [\"Default\"]\n");
  const TRun run = Run({"build", Path("manifest.toml"), "-o", Path("default.scr")});
  ASSERT_EQ(run.Status, 0) << run.Err;
  // The package starts where the player ends, so its start tells which player was used without a
  // look at the printed text.
  EXPECT_EQ(ReadPackage(Path("default.scr")).Start, PlayerLength(player));
}

}  // namespace
}  // namespace saver
