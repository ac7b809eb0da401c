#pragma once
// Text at the edge of the Windows API, for the readers and the window back end alike: the
// package's 8-bit Windows-1252 texts, and paths, which the
// core keeps in the narrow form the C and C++ libraries open files with (the process's ANSI code
// page; UTF-8 where the program's manifest asks for it).
#include <string>
#include <string_view>

namespace saver {

// Windows-1252 bytes to UTF-16 (never fails: every byte has a code point).
std::wstring WideFrom1252(std::string_view bytes);
// UTF-16 to Windows-1252; a character the code page has no byte for becomes '?'.
std::string Narrow1252(std::wstring_view text);
// A path in the narrow form to UTF-16, and back.
std::wstring WidePath(std::string_view path);
std::string NarrowPath(std::wstring_view path);

}  // namespace saver
