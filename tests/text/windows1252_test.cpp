/*
 * Checks the conversion between UTF-8 and Windows-1252 with tables of literal byte strings. The
 * strict encoder must either give bytes that decode back to the same text or throw an error
 * carrying the code point and a readable message. The lossy encoder is held to replacing what the
 * strict one refuses with question marks. A last pass sends all 256 byte values through decoding
 * and encoding.
 */
#include "text/windows1252.h"

#include <gtest/gtest.h>

namespace saver {
namespace {

TEST(Windows1252, EncodesTheCodePage) {
  struct TCase {
    const char* Utf8;
    std::string Bytes;
  };
  const TCase cases[] = {
      {"plain ASCII", "plain ASCII"},
      {"caf\xC3\xA9 \xC3\xBF", "caf\xE9 \xFF"},                   // Latin-1 range
      {"\xE2\x82\xAC", "\x80"},                                   // euro sign
      {"\xE2\x80\x9C" "q" "\xE2\x80\x9D", "\x93q\x94"},           // curly quotes
      {"\xC5\xB8\xC5\xBD\xE2\x84\xA2", "\x9F\x8E\x99"},           // Y diaeresis, Z caron, trade mark
      {"\xC2\x81\xC2\x9D", "\x81\x9D"},                           // the unassigned bytes
      {"\xC2\xA0", "\xA0"},                                       // no-break space
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Utf8);
    EXPECT_EQ(EncodeWindows1252(c.Utf8), c.Bytes);
    EXPECT_EQ(DecodeWindows1252(c.Bytes), c.Utf8);
  }
}

TEST(Windows1252, RefusesWhatItCannotEncode) {
  struct TCase {
    const char* Utf8;
    char32_t CodePoint;
  };
  const TCase cases[] = {
      {"\xC4\x80", 0x100},           // A macron
      {"\xE2\x82\xAB", 0x20AB},      // dong sign
      {"\xC2\x80", 0x80},            // C1 control whose byte is the euro sign
      {"\xF0\x9F\x98\x80", 0x1F600}, // emoji
      {"\xC3", 0xFFFFFFFF},          // truncated sequence
      {"\xC0\xAF", 0xFFFFFFFF},      // overlong slash
      {"\xED\xA0\x80", 0xFFFFFFFF},  // surrogate
      {"\xFF", 0xFFFFFFFF},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Utf8);
    try {
      EncodeWindows1252(c.Utf8);
      ADD_FAILURE() << "encoded";
    } catch (const TEncodingError& error) {
      // 0xFFFFFFFF stands for malformed UTF-8, where there is no code point to report; well-formed
      // but unencodable characters report their own number.
      EXPECT_EQ(error.CodePoint, c.CodePoint);
    }
  }
}

TEST(Windows1252, TheRefusalNamesTheCharacterAndTheCodePage) {
  struct TCase {
    const char* Utf8;
    const char* Says;
  };
  const TCase cases[] = {
      {"Caf\xC3\xA9 \xCE\xA9", "\"\xCE\xA9\" (U+03A9) is not a Windows-1252 character; texts are stored in Windows-1252"},
      {"\xF0\x9F\x98\x80!", "\"\xF0\x9F\x98\x80\" (U+1F600) is not a Windows-1252 character"},
      // A control character has nothing to show but its number.
      {"\xC2\x80", "(U+0080) is not a Windows-1252 character"},
  };
  for (const TCase& c : cases) {
    try {
      EncodeWindows1252(c.Utf8);
      ADD_FAILURE() << c.Utf8;
    } catch (const TEncodingError& error) {
      // rfind with position 0 matches only at the start, so a case may give just the beginning of
      // the message.
      EXPECT_EQ(std::string(error.what()).rfind(c.Says, 0), 0u) << error.what();
    }
  }
}

TEST(Windows1252, TheLossyEncodingKeepsWhatItCanAndMarksTheRest) {
  EXPECT_EQ(EncodeWindows1252Lossy("/home/ren\xC3\xA9/\xCE\xA9.scr: truncated \xE2\x82\xAC"),
            "/home/ren\xE9/?.scr: truncated \x80");
  // The literal is split because b is a hex digit and would otherwise be read as part of the \xFF
  // escape.
  EXPECT_EQ(EncodeWindows1252Lossy("a\xFF" "b\xC3"), "a?b?");
  // One mark per character, not per byte: the four bytes of the emoji become a single "?".
  EXPECT_EQ(EncodeWindows1252Lossy("\xF0\x9F\x98\x80 ok"), "? ok");
}

TEST(Windows1252, EveryByteSurvivesDecodingAndEncoding) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += char(b);
  EXPECT_EQ(EncodeWindows1252(DecodeWindows1252(all)), all);
  const std::string points = BytesAsCodePoints(all);
  EXPECT_EQ(points.substr(0, 128), all.substr(0, 128));
  // Unlike DecodeWindows1252, byte 0x80 becomes U+0080 here, not the euro sign.
  EXPECT_EQ(points.substr(128, 4), "\xC2\x80\xC2\x81");
  // ASCII bytes take one byte each and the upper half two: 128 + 256 = 384.
  EXPECT_EQ(points.size(), 128u + 2 * 128u);
}

}  // namespace
}  // namespace saver
