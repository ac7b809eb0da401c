#pragma once
// Text at the edge of the Windows API, for the readers and the window back end alike: the
// package's 8-bit Windows-1252 texts, and paths, which the core keeps as UTF-8 on every system
// and the back end hands to the wide API.
#include <string>
#include <string_view>

namespace saver {

// Windows-1252 bytes to UTF-16 (never fails: every byte has a code point).
std::wstring WideFrom1252(std::string_view bytes);
// UTF-16 to Windows-1252; a character the code page has no byte for becomes '?'.
std::string Narrow1252(std::wstring_view text);
// UTF-8 (paths, and the texts the settings store keeps) to UTF-16, and back.
std::wstring WideFromUtf8(std::string_view text);
std::string Utf8FromWide(std::wstring_view text);

}  // namespace saver
