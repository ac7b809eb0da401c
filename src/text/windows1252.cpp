/*
 * Converts texts between UTF-8 and single-byte Windows-1252. Both directions share one 32-entry
 * table for the bytes 0x80 to 0x9F; bytes outside that range equal their code points. The strict
 * encoder validates the UTF-8 as it decodes and throws TEncodingError at the first character it
 * can't store, while the lossy encoder feeds it one character at a time and turns each such
 * exception into '?'. The decoders run byte by byte and build their output through AppendUtf8.
 */
#include "text/windows1252.h"

#include <cstdio>
#include <string>

namespace saver {
namespace {

// Code points of the bytes 0x80 to 0x9F; the unassigned ones keep their C1 control.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Being noreturn lets EncodeWindows1252 use its table index right after the call without handling
// a negative one. Code points below 0xA0 that arrive here are C1 controls absent from the table,
// such as U+0080, so they are reported by number alone.
[[noreturn]] void Unencodable(char32_t codePoint) {
  char number[16];
  std::snprintf(number, sizeof number, "U+%04X", unsigned(codePoint));
  // The character itself where it can be seen; a control character by its number alone.
  std::string shown;
  if (codePoint >= 0xA0) {
    shown = "\"";
    AppendUtf8(shown, codePoint);
    shown += "\" ";
  }
  throw TEncodingError(shown + "(" + number + ") is not a Windows-1252 character; texts are stored in Windows-1252",
                       codePoint);
}

}  // namespace

// Does no validation: a surrogate or a value above 0x10FFFF would be written out as it stands, so
// callers must pass real code points. U+20AC takes the three-byte branch and becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

std::string EncodeWindows1252(std::string_view utf8) {
  std::string bytes;
  bytes.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    // Number of continuation bytes the lead byte announces; -1 marks a byte that can't start a
    // character, such as a stray continuation byte.
    int extra = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : -1;
    // The sign is tested first because -1 cast to size_t would wrap. The last continuation byte
    // sits at i + extra, so that index must lie inside the text.
    if (extra < 0 || i + size_t(extra) >= utf8.size())
      throw TEncodingError("the text is not valid UTF-8", 0xFFFFFFFF);
    // The shifted mask keeps the lead byte's payload: 5, 4 or 3 bits for 1, 2 or 3 extra bytes.
    // For E2 82 AC, c starts as 2, then becomes 0x82 and finally 0x20AC.
    char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(utf8[i + k]);
      if ((next & 0xC0) != 0x80) throw TEncodingError("the text is not valid UTF-8", 0xFFFFFFFF);
      c = c << 6 | (next & 0x3F);
    }
    i += size_t(extra) + 1;
    constexpr char32_t kShortest[4] = {0, 0x80, 0x800, 0x10000};
    // Refuses overlong forms (C0 80 decodes to 0, below the two-byte minimum 0x80), surrogates,
    // and values past the end of Unicode.
    if (c < kShortest[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
      throw TEncodingError("the text is not valid UTF-8", 0xFFFFFFFF);
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
      bytes += char(c);
      continue;
    }
    // The index in the table gives the byte: U+2122 is entry 25, so it is stored as 0x80 + 25 =
    // 0x99.
    int found = -1;
    for (int k = 0; k < 32; ++k)
      if (kHighControls[k] == c) found = k;
    if (found < 0) Unencodable(c);
    bytes += char(0x80 + found);
  }
  return bytes;
}

char32_t Windows1252ToUnicode(unsigned char byte) {
  return byte >= 0x80 && byte < 0xA0 ? char32_t(kHighControls[byte - 0x80]) : char32_t(byte);
}

std::string DecodeWindows1252(std::string_view bytes) {
  std::string utf8;
  utf8.reserve(bytes.size());
  // The cast matters where char is signed: byte 0xE9 would otherwise be a negative number.
  for (char ch : bytes) AppendUtf8(utf8, Windows1252ToUnicode(static_cast<unsigned char>(ch)));
  return utf8;
}

// Skips the table, so byte 0x80 becomes U+0080 and not the euro sign. EncodeWindows1252 is
// therefore not its inverse: it throws on U+0080.
std::string BytesAsCodePoints(std::string_view bytes) {
  std::string utf8;
  utf8.reserve(bytes.size());
  for (char ch : bytes) AppendUtf8(utf8, static_cast<unsigned char>(ch));
  return utf8;
}

std::string EncodeWindows1252Lossy(std::string_view utf8) {
  std::string bytes;
  size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 1;
    try {
      // substr stops at the end of the text, so a truncated sequence arrives short and is refused
      // as malformed: a final E2 82 yields two '?', one per byte. The encoder throws before
      // anything is appended, so bytes holds only finished output when the handler adds its '?'.
      bytes += EncodeWindows1252(utf8.substr(i, length));
      i += length;
    } catch (const TEncodingError& error) {
      bytes += '?';
      // A character the code page lacks goes whole; of malformed bytes, one at a time.
      i += error.CodePoint == 0xFFFFFFFF ? 1 : length;
    }
  }
  return bytes;
}

}  // namespace saver
