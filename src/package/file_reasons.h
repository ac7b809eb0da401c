#pragma once
// Messages for files that cannot be used, saying why: "cannot read PATH: No such file or
// directory", "cannot read PATH: not a regular file", "cannot read PATH: Permission denied".
#include <filesystem>
#include <string>
#include <string_view>

namespace saver {

// `action` ("cannot read", "cannot open", "cannot create") followed by the path and the reason.
// Call it right after the failed open: the reason comes from the file's state and errno.
std::string FileFailure(std::string_view action, const std::filesystem::path& path);

}  // namespace saver
