/*
 * Pins the byte layout of the package's records, so that a change to a field table cannot silently
 * alter the file format. Field tables are checked for order and overlap, then records with telling
 * values are encoded and compared at fixed offsets, and decoded again to show that nothing is
 * lost. Two kinds of short text need care: char[5] extensions end at a NUL or at the full width,
 * while the others start with a length byte. Decoding limits a bad length to its field, whereas
 * encoding throws std::length_error for a text that does not fit.
 */
#include "package/package_records.h"

#include <gtest/gtest.h>

#include <set>

#include "package/test_support.h"

namespace saver {
namespace {

using test::ReadU32At;

// Keeps NUL bytes, since the length is passed along; the tests can then compare slices with
// substr.
std::string AsString(std::span<const uint8_t> bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Every table covers its record without overlaps, in offset order, with unique names.
template <class TRecord>
void ExpectTableCovers(std::span<const TRecordField<TRecord>> fields, uint32_t recordSize, size_t expectedCount) {
  // Gaps between fields are allowed below, so a field missing from a table would go unnoticed
  // without this count.
  EXPECT_EQ(fields.size(), expectedCount);
  std::set<std::string_view> names;
  uint32_t end = 0;
  for (const auto& f : fields) {
    SCOPED_TRACE(std::string(f.Name));
    EXPECT_TRUE(names.insert(f.Name).second);
    // A field may start after the previous end, which leaves padding, but never before it.
    EXPECT_GE(f.Offset, end);
    // Widths include the length byte: Str252 holds 251 characters and Str8 holds 7. A kind not
    // named here counts as 1 byte, so a new wider kind must be added or overlaps will be missed.
    const uint32_t width = f.Kind == TFieldKind::Int32 || f.Kind == TFieldKind::UInt32 ? 4
                           : f.Kind == TFieldKind::Char5                                ? 5
                           : f.Kind == TFieldKind::Str252                               ? 252
                           : f.Kind == TFieldKind::Str8                                 ? 8
                                                                                        : 1;
    end = f.Offset + width;
  }
  // The end may fall short of the record size: the fixed record's last field is the byte at 216,
  // and 3 bytes of padding fill it up to 220.
  EXPECT_LE(end, recordSize);
}

TEST(PackageRecords, TablesCoverTheRecords) {
  ExpectTableCovers(FixedSizeInfoFields(), kFixedSizeInfoSize, 58);
  ExpectTableCovers(PictureEntryFields(), kPictureEntrySize, 23);
  ExpectTableCovers(MaskEntryFields(), kMaskEntrySize, 4);
  ExpectTableCovers(SoundEntryFields(), kSoundEntrySize, 4);
  ExpectTableCovers(MusicEntryFields(), kMusicEntrySize, 4);
}

TEST(PackageRecords, FixedRecordFieldsSitAtTheirOffsets) {
  TSCFixedSizeInfo info;
  info.PackageSize = 3555324;
  info.PictureCount = 15;
  info.StringsSize = 101;
  info.BackColor1 = 0x00112233;
  info.DesktopBackground = 1;
  // A value other than 0 or 1 shows that the byte is kept as it is and not reduced to a flag.
  info.RepaintBackground = 7;
  info.Stretch = 0xFFFFFFFFu;
  info.HideBehaviorPage = 1;
  info.EffectSpeed = 10;
  info.BackPictureExt = ".jpg";
  info.ExitBannerExt = ".MPEG";
  info.LogoExt = ".png";
  info.LogoPosition = 4;
  info.LogoTransparentColor = kNoColor;
  info.AllowExe = 1;
  const std::string bytes = AsString(EncodeFixedSizeInfo(info));
  ASSERT_EQ(bytes.size(), 220u);
  EXPECT_EQ(ReadU32At(bytes, 0), 3555324u);
  EXPECT_EQ(ReadU32At(bytes, 8), 15u);
  EXPECT_EQ(ReadU32At(bytes, 52), 101u);
  EXPECT_EQ(ReadU32At(bytes, 88), 0x00112233u);
  EXPECT_EQ(bytes[104], 1);
  EXPECT_EQ(bytes[107], 7);
  EXPECT_EQ(ReadU32At(bytes, 108), 0xFFFFFFFFu);
  EXPECT_EQ(bytes[129], 1);
  // The two zero bytes bring the next 32-bit field to 132, a multiple of 4.
  EXPECT_EQ(bytes.substr(130, 2), std::string(2, '\0'));  // padding
  EXPECT_EQ(ReadU32At(bytes, 132), 10u);
  EXPECT_EQ(bytes.substr(136, 5), std::string(".jpg\0", 5));
  EXPECT_EQ(bytes.substr(141, 5), ".MPEG");  // all five bytes, no terminator
  EXPECT_EQ(bytes.substr(146, 5), std::string(".png\0", 5));
  EXPECT_EQ(bytes.substr(151, 49), std::string(49, '\0'));  // not used
  EXPECT_EQ(ReadU32At(bytes, 200), 4u);
  EXPECT_EQ(ReadU32At(bytes, 212), 0x1FFFFFFFu);
  EXPECT_EQ(bytes[216], 1);
  EXPECT_EQ(bytes.substr(217, 3), std::string(3, '\0'));

  const TSCFixedSizeInfo back = DecodeFixedSizeInfo(EncodeFixedSizeInfo(info));
  // Encoding the decoded record again compares all its fields at once, without a comparison
  // operator on the struct.
  EXPECT_EQ(AsString(EncodeFixedSizeInfo(back)), bytes);
  EXPECT_EQ(back.ExitBannerExt, ".MPEG");
  EXPECT_EQ(back.Stretch, 0xFFFFFFFFu);
  EXPECT_EQ(back.RepaintBackground, 7);
}

TEST(PackageRecords, PictureEntryFieldsSitAtTheirOffsets) {
  TSCPictureEntry e;
  e.Offset = 80750;
  e.Size = 565538;
  e.PackedSize = 564750;
  e.Ext = ".jpg";
  e.CaptionBackColor = 0x00FF00;
  e.CaptionFont = "Verdana";
  e.CaptionStyle = 2;
  // 251 characters fill the field completely: the length byte at 300 and the text from 301 to 551,
  // right up to the next field at 552.
  e.CaptionText = std::string(251, 'x');
  e.CaptionShadow = 1;
  e.Duration = -1;
  // A NUL inside the text must survive, which works because this field has a length byte and does
  // not end at a NUL.
  e.EffectSelection = std::string("\x01\x00\x78", 3);
  e.ItemEffectSpeed = -1;
  const std::string bytes = AsString(EncodePictureEntry(e));
  ASSERT_EQ(bytes.size(), 840u);
  EXPECT_EQ(ReadU32At(bytes, 0), 80750u);
  EXPECT_EQ(ReadU32At(bytes, 8), 564750u);
  EXPECT_EQ(bytes.substr(12, 8), std::string(".jpg\0\0\0\0", 8));  // Ext, then 3 bytes padding
  EXPECT_EQ(ReadU32At(bytes, 36), 0x00FF00u);
  EXPECT_EQ(bytes.substr(40, 8), "\x07Verdana");
  // The font field takes 252 bytes from 40 to 291; the length byte and "Verdana" use 8, and the
  // other 244 must be zero.
  EXPECT_EQ(bytes.substr(48, 244), std::string(244, '\0'));
  EXPECT_EQ(ReadU32At(bytes, 292), 2u);
  // Read as unsigned, because where char is signed the byte 251 would compare as -5.
  EXPECT_EQ(uint8_t(bytes[300]), 251);
  EXPECT_EQ(ReadU32At(bytes, 560), 1u);
  EXPECT_EQ(ReadU32At(bytes, 564), 0xFFFFFFFFu);
  EXPECT_EQ(bytes.substr(584, 4), std::string("\x03\x01\x00\x78", 4));
  EXPECT_EQ(ReadU32At(bytes, 836), 0xFFFFFFFFu);

  const TSCPictureEntry back = DecodePictureEntry(EncodePictureEntry(e));
  EXPECT_EQ(AsString(EncodePictureEntry(back)), bytes);
  EXPECT_EQ(back.EffectSelection, e.EffectSelection);
  EXPECT_EQ(back.CaptionText, e.CaptionText);
}

TEST(PackageRecords, SmallEntriesRoundTrip) {
  const TSCMaskEntry mask{16, 100, 90, 1};
  const std::string maskBytes = AsString(EncodeMaskEntry(mask));
  // Numbers are stored with the low byte first: 100 is 64 00 00 00 in hex.
  EXPECT_EQ(maskBytes, std::string("\x10\0\0\0\x64\0\0\0\x5A\0\0\0\x01\0\0\0", 16));
  EXPECT_EQ(DecodeMaskEntry(EncodeMaskEntry(mask)).MaskFormat, 1);

  const TSCSoundEntry sound{1000, 20, 0, ".wav"};
  const std::string soundBytes = AsString(EncodeSoundEntry(sound));
  ASSERT_EQ(soundBytes.size(), 20u);
  // A sound's Ext has a length byte, 4 here, and room for 7 characters; a music entry's Ext has
  // none and takes exactly 5 bytes.
  EXPECT_EQ(soundBytes.substr(12), std::string("\x04.wav\0\0\0", 8));
  EXPECT_EQ(DecodeSoundEntry(EncodeSoundEntry(sound)).Ext, ".wav");

  const TSCMusicEntry music{0, 5, 0, ".MPEG"};
  const std::string musicBytes = AsString(EncodeMusicEntry(music));
  ASSERT_EQ(musicBytes.size(), 840u);
  EXPECT_EQ(musicBytes.substr(12, 5), ".MPEG");
  EXPECT_EQ(musicBytes.substr(17), std::string(823, '\0'));
  EXPECT_EQ(DecodeMusicEntry(EncodeMusicEntry(music)).Ext, ".MPEG");
}

TEST(PackageRecords, ExtensionsReadUpToTheFirstNul) {
  std::array<uint8_t, kMusicEntrySize> bytes{};
  // The X after the NUL stands for leftover bytes in the field, which must not become part of the
  // extension.
  const char stored[5] = {'.', 'm', 'p', '\0', 'X'};
  std::copy(stored, stored + 5, bytes.begin() + 12);
  EXPECT_EQ(DecodeMusicEntry(bytes).Ext, ".mp");
}

TEST(PackageRecords, OverlongLengthBytesStopAtTheFieldCapacity) {
  std::array<uint8_t, kPictureEntrySize> bytes{};
  bytes[300] = 255;  // CaptionText claims more than its 251 characters
  for (int i = 301; i < 552; ++i) bytes[i] = 'a';
  bytes[552] = 'Z';  // CaptionTransparent, which must not leak into the text
  EXPECT_EQ(DecodePictureEntry(bytes).CaptionText, std::string(251, 'a'));

  std::array<uint8_t, kSoundEntrySize> sound{};
  // The record ends at byte 20, so believing a length of 200 would read far past the array; only
  // the 7 characters that fit are taken.
  sound[12] = 200;
  for (int i = 13; i < 20; ++i) sound[i] = 'w';
  EXPECT_EQ(DecodeSoundEntry(sound).Ext, "wwwwwww");
}

TEST(PackageRecords, EncodingRefusesTextsTheirFieldsCannotHold) {
  struct TCase {
    const char* Name;
    std::function<void()> Encode;
  };
  const TCase cases[] = {
      {"six-byte Ext", [] { EncodeMusicEntry({0, 0, 0, ".MPEG4"}); }},
      {"NUL inside a char[5]", [] {
         TSCPictureEntry e;
         // These 4 bytes would fit the field, but reading stops at the NUL and would return ".a",
         // so the text is refused and not silently shortened.
         e.Ext = std::string(".a\0b", 4);
         EncodePictureEntry(e);
       }},
      {"252-byte caption", [] {
         TSCPictureEntry e;
         e.CaptionText = std::string(252, 'x');
         EncodePictureEntry(e);
       }},
      {"eight-byte sound Ext", [] { EncodeSoundEntry({0, 0, 0, ".abcdefg"}); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_THROW(c.Encode(), std::length_error);
  }
}

TEST(PackageRecords, StringsBlockRoundTripsAndCountsZeroLengthStrings) {
  TSCVarSizeInfo strings;
  strings.Strings[0] = "My Screen Saver";
  strings.Strings[16] = std::string("\x01\x00\x02", 3);
  // 300 does not fit in one byte, so both bytes of the length prefix are exercised; 0xE9 checks
  // that bytes above 127 pass through unchanged.
  strings.Strings[17] = std::string(300, '\xE9');
  const std::vector<uint8_t> bytes = EncodePackageStrings(strings);
  // Each of the 18 strings costs its 2 length bytes, empty ones included.
  EXPECT_EQ(bytes.size(), 18u * 2 + 15 + 3 + 300);
  EXPECT_EQ(bytes[0], 15);
  EXPECT_EQ(bytes[1], 0);
  EXPECT_EQ(bytes[17], 0);  // string 1: empty, 2 bytes
  const TSCVarSizeInfo back = DecodePackageStrings(bytes);
  EXPECT_EQ(back.Strings, strings.Strings);

  // The last string still claims 300 bytes but only 299 are left.
  std::vector<uint8_t> truncated(bytes.begin(), bytes.end() - 1);
  EXPECT_THROW(DecodePackageStrings(truncated), TPackageError);
  // The 2-byte length can hold at most 65535, so this is the shortest text that must be refused.
  strings.Strings[5] = std::string(65536, 'x');
  EXPECT_THROW(EncodePackageStrings(strings), std::length_error);
}

}  // namespace
}  // namespace saver
