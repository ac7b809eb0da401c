/*
 * Parses manifest texts with ParseManifest and checks the package fields they fill or the error
 * they raise. An empty text shows the defaults, one long text shows how values, paths and file
 * names turn into entries, and a table of faulty texts pairs each with the line and the part of
 * the message expected. The folder passed along is the base for relative paths. The parser looks
 * into it for a mask whose format is not given, which is why the tests put mask files there.
 */
#include "package/manifest.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "package/test_support.h"

namespace saver {
namespace {

using test::TTempFolder;
using test::WriteFile;

TEST(Manifest, DefaultsAreThoseOfTheAuthoringTool) {
  const TManifest m = ParseManifest("", "/x");
  const TSCFixedSizeInfo& f = m.Fixed;
  EXPECT_EQ(f.Seconds, 5);
  EXPECT_EQ(f.EffectSpeed, 4);
  EXPECT_EQ(f.GradientStyle, 1);
  EXPECT_EQ(f.LogoTransparentColor, 0x1FFFFFFF);
  EXPECT_EQ(f.Loop, 1);
  EXPECT_EQ(f.ExitMouseMove, 1);
  EXPECT_EQ(f.ExitMouseButton, 1);
  EXPECT_EQ(f.ExitKeyboard, 1);
  EXPECT_EQ(f.ExitESC, 0);
  EXPECT_EQ(f.DisplayOrder, 0);
  EXPECT_EQ(f.AllowExe, 0);
  for (const std::string& s : m.Strings.Strings) EXPECT_EQ(s, "");
  const TSCPictureEntry e = DefaultPictureEntry();
  EXPECT_EQ(e.Duration, -1);
  EXPECT_EQ(e.SizeMode, -1);
  // Index 0 names the first mask or sound, so having none needs a value of its own, -1.
  EXPECT_EQ(e.MaskIndex, -1);
  EXPECT_EQ(e.EnterSoundIndex, -1);
  EXPECT_EQ(e.ItemEffectSpeed, -1);
  // A caption given only its text is readable: bold white with a shadow near the bottom edge.
  EXPECT_EQ(e.CaptionAnchor, 5);
  EXPECT_EQ(e.CaptionX, 0);
  EXPECT_EQ(e.CaptionY, 32);
  EXPECT_EQ(e.CaptionColor, 0x00FFFFFF);
  EXPECT_EQ(e.CaptionSize, 28);
  EXPECT_EQ(e.CaptionStyle, 2);
  EXPECT_EQ(e.CaptionShadow, 1);
  EXPECT_EQ(e.CaptionTransparent, 1);
}

TEST(Manifest, ReadsEveryKindOfValue) {
  TTempFolder dir;
  // This file has no extension, so its signature alone can give the format. The next one is the
  // opposite: a known extension over bytes that say nothing.
  WriteFile(dir / "mask1", std::string("\x89PNG\r\n", 6));
  WriteFile(dir / "mask2.gif", "no signature");
  const TManifest m = ParseManifest(
      "strings = [\"Caf\xC3\xA9 \xE2\x82\xAC\", \"\", \"\", \"\", \"\", \"\", \"\", \"\", \"\", \"\",\n"
      "           \"\", \"\", \"\", \"\", \"\", \"\", [1, 57, 120]]\n"
      "logo = \"art/logo.png\"\n"
      "background = \"back.JPEG\"\n"
      "preview = \"p.bmp\"\n"
      "[fixed]\n"
      "Stretch = 5\n"
      "Mute = true\n"
      "Loop = 0\n"
      "LogoTransparentColor = 0x00FF00FF\n"
      "BackColor1 = 0x8000000F\n"
      "BackColor2 = -2147483647\n"
      "Reserved = 3\n"
      "[[pictures]]\n"
      "file = \"sub/one.MPEG\"\n"
      "EffectSelection = [3, \"fade\"]\n"
      "CaptionText = \"Line\\r\\nTwo\"\n"
      "packed = false\n"
      "[[pictures]]\n"
      "file = \"two\"\n"
      "Ext = \".gif\"\n"
      "Duration = 0\n"
      "[[masks]]\n"
      "file = \"mask1\"\n"
      "[[masks]]\n"
      "file = \"mask2.gif\"\n"
      "[[masks]]\n"
      "file = \"whatever.bin\"\n"
      "MaskFormat = 2\n"
      "[[sounds]]\n"
      "file = \"ding.wave16\"\n"
      "[[music]]\n"
      "file = \"tune.mid\"\n"
      "packed = 0\n",
      dir.Path(), [](std::string_view name) -> std::optional<int32_t> {
        return name == "fade" ? std::optional<int32_t>(4) : std::nullopt;
      });
  // Texts arrive as UTF-8 and are kept as Windows-1252: C3 A9 becomes the byte E9, and E2 82 AC,
  // the euro sign, becomes 80.
  EXPECT_EQ(m.Strings.Strings[0], "Caf\xE9 \x80");
  // A list of numbers in place of a text becomes one byte per number: 1, 57 and 120 are 01, 39 and
  // 78 in hex.
  EXPECT_EQ(m.Strings.Strings[16], std::string("\x01\x39\x78", 3));
  EXPECT_EQ(m.Logo.Path, dir.Path() / "art" / "logo.png");
  EXPECT_EQ(m.Logo.Line, 3);
  EXPECT_EQ(m.Fixed.LogoExt, ".png");
  EXPECT_EQ(m.Fixed.BackPictureExt, ".JPEG");
  EXPECT_EQ(m.Fixed.Stretch, 5u);
  EXPECT_EQ(m.Fixed.Mute, 1);
  EXPECT_EQ(m.Fixed.Loop, 0);
  EXPECT_EQ(m.Fixed.LogoTransparentColor, 0x00FF00FF);
  EXPECT_EQ(m.Fixed.BackColor1, int32_t(0x8000000Fu));  // a system colour, in either form
  // As 32 bits, -2147483647 is 0x80000001.
  EXPECT_EQ(m.Fixed.BackColor2, int32_t(0x80000001u));
  EXPECT_EQ(m.Fixed.Reserved, 3);
  ASSERT_EQ(m.Pictures.size(), 2u);
  EXPECT_EQ(m.Pictures[0].Entry.Ext, ".MPEG");
  // The number 3 is taken as it is and "fade" becomes 4 through the lookup function passed in;
  // each effect takes one byte.
  EXPECT_EQ(m.Pictures[0].Entry.EffectSelection, "\x03\x04");
  EXPECT_EQ(m.Pictures[0].Entry.CaptionText, "Line\r\nTwo");
  // Files are packed unless the manifest says otherwise, as the second picture shows. For the
  // music, `packed = 0` means the same as false.
  EXPECT_FALSE(m.Pictures[0].File.Packed);
  EXPECT_EQ(m.Pictures[0].Entry.MaskIndex, -1);
  EXPECT_EQ(m.Pictures[1].Entry.Ext, ".gif");
  // A given 0 must stay apart from a Duration left out, which is -1.
  EXPECT_EQ(m.Pictures[1].Entry.Duration, 0);
  EXPECT_TRUE(m.Pictures[1].File.Packed);
  ASSERT_EQ(m.Masks.size(), 3u);
  EXPECT_EQ(m.Masks[0].Entry.MaskFormat, 1);  // from its signature
  EXPECT_EQ(m.Masks[1].Entry.MaskFormat, 2);  // from its extension
  // No whatever.bin exists in the folder: a given MaskFormat spares the parser from opening the
  // file.
  EXPECT_EQ(m.Masks[2].Entry.MaskFormat, 2);
  // The room for an extension depends on the group: these seven bytes fit a sound, while a
  // picture's Ext holds five, dot included.
  EXPECT_EQ(m.Sounds[0].Entry.Ext, ".wave16");
  EXPECT_EQ(m.Music[0].Entry.Ext, ".mid");
  EXPECT_FALSE(m.Music[0].File.Packed);
}

TEST(Manifest, ErrorsNameTheLine) {
  TTempFolder dir;
  // Neither these bytes nor the extension tells a mask format, so a manifest that uses the file
  // has to state it.
  WriteFile(dir / "unknown.bin", "????");
  struct TCase {
    std::string Text;
    // Counted from 1 with blank lines included: the line of the key at fault, or of the table's
    // header when "file" is missing.
    int Line;
    const char* Says;
  };
  // Many cases sit one step past a limit: 2147483648 is one over int32_t, 252 caption bytes are
  // one over 251, and 0x01000000 is the first value beyond three colour bytes. EnterSoundIndex 1
  // fails with one sound because indexes start at 0. MaskFormat shows two separate checks: 256
  // does not fit the field and is out of range, while 3 fits but has no meaning.
  const TCase cases[] = {
      {"[fixed]\nSeconds = 5\nSecond = 5\n", 3, "unknown key \"Second\" in [fixed]"},
      {"[fixed]\nPictureCount = 1\n", 2, "computed"},
      {"[fixed]\nPackageSize = 0\n", 2, "computed"},
      {"[fixed]\n\nLogoExt = \".png\"\n", 3, "computed"},
      {"[[pictures]]\nfile = \"a.jpg\"\nSize = 10\n", 3, "computed"},
      {"[[music]]\nfile = \"a.mid\"\nOffset = 0\n", 3, "computed"},
      {"[fixed]\nSeconds = 2147483648\n", 2, "out of range"},
      {"[fixed]\nStretch = -1\n", 2, "out of range"},
      // Values the layout holds but the player gives no meaning to.
      {"[fixed]\nDisplayOrder = 3\n", 2, "0 (in turn), 1 (random, each once per round) or 2 (shuffle)"},
      {"[fixed]\nSeconds = 0\n", 2, "1 or more"},
      {"[fixed]\nEffectSpeed = 0\n", 2, "from 1 (slowest) to 10"},
      {"[fixed]\n\nEffectSpeed = 11\n", 3, "from 1 (slowest) to 10"},
      {"[fixed]\nGradientStyle = 9\n", 2, "gradient style from 1 to 8"},
      {"[fixed]\nStretch = 6\n", 2, "size mode from 0 to 5"},
      {"[fixed]\nLogoPosition = 7\n", 2, "anchor from 0 to 6"},
      {"[fixed]\nLogoMarginX = 100000\n", 2, "margin in pixels"},
      {"[fixed]\nBackPictureMode = 3\n", 2, "0 (tile), 1 (fit) or 2 (centre)"},
      {"[fixed]\nBackColor1 = 0x01000000\n", 2, "a colour is 0x00BBGGRR"},
      {"[fixed]\nBackColor2 = 0x8000001F\n", 2, "system colour code"},
      {"[fixed]\nLogoTransparentColor = -1\n", 2, "a colour is"},
      {"[[pictures]]\nfile = \"a.jpg\"\nItemEffectSpeed = 0\n", 3, "-1 (the saver's effects and speed) or a speed"},
      {"[[pictures]]\nfile = \"a.jpg\"\nSizeMode = 6\n", 3, "-1 (the user's choice) or a size mode"},
      {"[[pictures]]\nfile = \"a.jpg\"\nCaptionAnchor = -1\n", 3, "anchor from 0 to 6"},
      {"[[pictures]]\nfile = \"a.jpg\"\nCaptionSize = 501\n", 3, "size in points"},
      {"[[pictures]]\nfile = \"a.jpg\"\nCaptionColor = 0x1000000\n", 3, "a colour is"},
      {"[[pictures]]\nfile = \"a.jpg\"\nDuration = -3\n", 3, "seconds, or 0 or -1"},
      {"[[pictures]]\nfile = \"a.jpg\"\nPictureFlags = 8\n", 3, "mirror"},
      {"[[masks]]\nfile = \"a.bmp\"\nMaskFormat = 3\n", 3, "0 (bitmap), 1 (PNG) or 2 (GIF)"},
      {"[[pictures]]\nfile = \"a.jpg\"\nMaskIndex = 0\n", 3, "the manifest has 0 masks"},
      {"[[sounds]]\nfile = \"a.wav\"\n[[pictures]]\nfile = \"a.jpg\"\n\nEnterSoundIndex = 1\n", 6,
       "the manifest has 1 sounds"},
      {"[[pictures]]\nfile = \"a.jpg\"\nupright = 2\n", 3, "true/false or 0/1"},
      {"[[masks]]\nfile = \"a.bmp\"\nMaskFormat = 256\n", 3, "out of range"},
      {"[fixed]\nMute = 2\n", 2, "true/false or 0/1"},
      {"[fixed]\nMute = \"yes\"\n", 2, "true/false or 0/1"},
      {"[fixed]\nSeconds = \"5\"\n", 2, "must be an integer"},
      {"[[pictures]]\nfile = \"a.jpg\"\nExt = \".jpeg2\"\n", 3, "at most 5 bytes"},
      {"[[pictures]]\nfile = \"a.jpg\"\nExt = \".a\\u0000\"\n", 3, "NUL"},
      {"[[pictures]]\nfile = \"a.jpg\"\n\nCaptionText = \"" + std::string(252, 'x') + "\"\n", 4, "at most 251 bytes"},
      {"[[pictures]]\nfile = \"a.jpg\"\nCaptionText = \"\xC4\x80\"\n", 3, "U+0100 has no Windows-1252 byte"},
      {"[[pictures]]\nfile = \"a.jpg\"\nEffectSelection = [1, 121]\n", 3, "from 1 to 120"},
      {"[[pictures]]\nfile = \"a.jpg\"\nEffectSelection = [0]\n", 3, "from 1 to 120"},
      {"[[pictures]]\nfile = \"a.jpg\"\nEffectSelection = [\"Fade\"]\n", 3, "from 1 to 120"},
      {"[[pictures]]\nfile = \"picture.jpeg2\"\n", 2, "does not fit Ext"},
      {"[[sounds]]\nfile = \"s.wave1234\"\n", 2, "does not fit Ext"},
      {"logo = \"logo.jpeg2\"\n", 1, "does not fit LogoExt"},
      {"[[pictures]]\nCaptionX = 1\n", 1, "has no \"file\""},
      {"[pictures]\nfile = \"a.jpg\"\n", 1, "[[pictures]]"},
      {"[[masks]]\nfile = \"unknown.bin\"\n", 2, "set MaskFormat"},
      {"[[masks]]\nfile = \"missing.png\"\n", 2, "cannot read"},
      {"flashy = \"x.swf\"\n", 1, "unknown key \"flashy\""},
      {"preview = 5\n", 1, "must be a string"},
      {"preview = \"\"\n", 1, "empty path"},
      {"strings = [\"a\", 1]\n", 1, "string 1 must be a string"},
      {"strings = [\n" + std::string(18 * 5, ' ') + "\n" + [] {
         std::string items;
         for (int i = 0; i < 19; ++i) items += "\"s\",\n";
         return items;
       }() + "]\n",
       21, "at most 18 texts"},
      {"strings = [\"\", \"\", \"\", \"\", \"\", \"\", \"\", \"\", \"\", \"\", \"\", \"\", \"\", \"\", \"\", \"\", [1, -1]]", 1,
       "from 1 to 120"},
      {"strings = [\"" + std::string(65536, 'a') + "\"]", 1, "longer than 65535 bytes"},
      {"[fixed]\nSeconds = 1.5\n", 2, "floats"},
  };
  for (const TCase& c : cases) {
    // One text is more than 65000 bytes long, so the trace shows the first 80 characters.
    SCOPED_TRACE(c.Text.substr(0, 80));
    try {
      ParseManifest(c.Text, dir.Path());
      // Reached when the parser accepted a faulty text. ADD_FAILURE records that without stopping,
      // so the remaining cases still run.
      ADD_FAILURE() << "no error";
    } catch (const TManifestError& error) {
      EXPECT_EQ(error.Line, c.Line) << error.what();
      // A fragment of the message is enough here, so the words around it may change without
      // breaking the case.
      EXPECT_NE(std::string(error.what()).find(c.Says), std::string::npos) << error.what();
    }
  }
}

}  // namespace
}  // namespace saver
