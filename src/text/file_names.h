#pragma once
// File names are UTF-8 text everywhere in the program, whatever the system's own code page; a
// file is reached through std::filesystem::path, which holds the system's native form (UTF-16 on
// Windows, opened through its wide API; the bytes as they are on POSIX systems).
#include <filesystem>
#include <string>
#include <string_view>

namespace saver {

// The path of a UTF-8 file name. On systems whose paths are UTF-16, a malformed sequence becomes
// U+FFFD (a name no file has) instead of an error; on byte systems the name is kept as it is.
std::filesystem::path PathFromUtf8(std::string_view utf8);
// A path as UTF-8 text.
std::string Utf8FromPath(const std::filesystem::path& path);

// Removes the file of that name if there is one; errors are ignored (a work file that cannot be
// removed is left, not reported).
void RemoveFileQuietly(std::string_view utf8);

}  // namespace saver
