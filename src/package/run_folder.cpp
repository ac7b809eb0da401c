/*
 * Turns a run's owner into a folder name and back; both directions rely on the same prefix and the
 * same order of the three numbers, so they must change together.
 */
#include "package/run_folder.h"

#include <charconv>

namespace saver {
namespace {

constexpr std::string_view kRunPrefix = "run-";

// A number, then `separator` (or the end of the text when it is 0).
bool TakeNumber(std::string_view& text, uint64_t& value, char separator) {
  // from_chars on an unsigned type takes no sign or leading blank and reports overflow, so such
  // text is refused.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end == text.data()) return false;
  text.remove_prefix(size_t(end - text.data()));
  if (separator == 0) return text.empty();
  if (text.empty() || text.front() != separator) return false;
  text.remove_prefix(1);
  return true;
}

}  // namespace

std::string RunFolderName(const TRunFolderOwner& owner) {
  return std::string(kRunPrefix) + std::to_string(owner.Process) + "-" + std::to_string(owner.Start) + "-" +
         std::to_string(owner.Serial);
}

std::optional<TRunFolderOwner> RunFolderOwner(std::string_view name) {
  if (name.substr(0, kRunPrefix.size()) != kRunPrefix) return std::nullopt;
  name.remove_prefix(kRunPrefix.size());
  TRunFolderOwner owner;
  // "run-12-345-0" gives 12, 345 and 0; text after the last number, or a process number of 0,
  // makes it no run folder.
  if (!TakeNumber(name, owner.Process, '-') || owner.Process == 0 || !TakeNumber(name, owner.Start, '-') ||
      !TakeNumber(name, owner.Serial, 0))
    return std::nullopt;
  return owner;
}

}  // namespace saver
