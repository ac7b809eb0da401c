/*
 * Turns a failed file access into one line of text, letting the file's type outrank errno.
 */
#include "package/file_reasons.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include "text/file_names.h"

namespace saver {

std::string FileFailure(std::string_view action, const std::filesystem::path& path) {
  // Saved first, since the status query and string work below may overwrite errno.
  const int error = errno;
  std::string reason;
  std::error_code status;
  const std::filesystem::file_status state = std::filesystem::status(path, status);
  // Tested before errno, which can be vaguer for a directory.
  if (std::filesystem::is_directory(state) || (std::filesystem::exists(state) && !std::filesystem::is_regular_file(state)))
    reason = "not a regular file";
  else if (error != 0)
    reason = std::strerror(error);
  else if (!std::filesystem::exists(state))
    reason = std::strerror(ENOENT);
  else
    reason = "read error";
  return std::string(action) + " " + Utf8FromPath(path) + ": " + reason;
}

}  // namespace saver
