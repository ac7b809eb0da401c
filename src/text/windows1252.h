#pragma once
// The package's texts are 8-bit Windows-1252; manifests and terminals speak UTF-8.
#include <stdexcept>
#include <string>
#include <string_view>

namespace saver {

// A character that Windows-1252 has no byte for (or text that is not valid UTF-8).
class TEncodingError : public std::runtime_error {
 public:
  TEncodingError(const std::string& message, char32_t codePoint)
      : std::runtime_error(message), CodePoint(codePoint) {}
  char32_t CodePoint;  // 0xFFFFFFFF for malformed UTF-8
};

// UTF-8 to Windows-1252 bytes. The five bytes the code page leaves unassigned (0x81, 0x8D, 0x8F,
// 0x90, 0x9D) stand for the C1 controls of the same number, as Windows maps them.
std::string EncodeWindows1252(std::string_view utf8);
// The same for a text that may hold anything (a system's message naming a file): what the code
// page cannot hold, and malformed UTF-8, becomes '?'.
std::string EncodeWindows1252Lossy(std::string_view utf8);
// The code point of one Windows-1252 byte (the unassigned ones as above).
char32_t Windows1252ToUnicode(unsigned char byte);
// Windows-1252 bytes to UTF-8; never fails.
std::string DecodeWindows1252(std::string_view bytes);
// Each byte becomes the code point of the same number (a lossless view of raw bytes as text).
std::string BytesAsCodePoints(std::string_view bytes);
// Appends a code point as UTF-8.
void AppendUtf8(std::string& out, char32_t codePoint);

}  // namespace saver
