/*
 * Converts text between the 8-bit or UTF-8 forms used by the program and the UTF-16 of the Windows
 * API. Windows-1252 goes through the table function one character at a time, while UTF-8 is left
 * to the system's converters.
 */
#include "backends/win32/windows_text.h"

#include "backends/win32/windows_api.h"

#include "text/windows1252.h"

namespace saver {

std::wstring WideFrom1252(std::string_view bytes) {
  std::wstring wide;
  wide.reserve(bytes.size());
  // Where char is signed, 0xE9 would arrive as a negative number without the cast.
  for (char c : bytes) wide += wchar_t(Windows1252ToUnicode(static_cast<unsigned char>(c)));
  return wide;
}

std::string Narrow1252(std::wstring_view text) {
  // The code page's upper half, inverted once.
  static const std::wstring upper = [] {
    std::wstring table;
    for (int b = 0x80; b < 0x100; ++b) table += wchar_t(Windows1252ToUnicode(static_cast<unsigned char>(b)));
    return table;
  }();
  std::string bytes;
  bytes.reserve(text.size());
  for (wchar_t c : text) {
    if (c < 0x80) {
      bytes += char(c);
      continue;
    }
    const size_t at = upper.find(c);
    // The position in the table gives the byte: the euro sign is found at 0 and becomes 0x80.
    bytes += at == std::wstring::npos ? '?' : char(0x80 + at);
  }
  return bytes;
}

std::wstring WideFromUtf8(std::string_view path) {
  if (path.empty()) return {};
  // The first call only measures; a failure gives 0 and so an empty string.
  const int n = MultiByteToWideChar(CP_UTF8, 0, path.data(), int(path.size()), nullptr, 0);
  std::wstring wide(size_t(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, path.data(), int(path.size()), wide.data(), n);
  return wide;
}

std::string Utf8FromWide(std::wstring_view path) {
  if (path.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, path.data(), int(path.size()), nullptr, 0, nullptr, nullptr);
  std::string narrow(size_t(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, path.data(), int(path.size()), narrow.data(), n, nullptr, nullptr);
  return narrow;
}

}  // namespace saver
