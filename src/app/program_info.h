#pragma once
// What the player says of itself when asked (--help, --version), before any mode is chosen.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace saver {

// The version of this build, from the project's version number.
extern const char* const kProgramVersion;

// The text for `--help` or `--version` when the first argument asks for one, else nothing: every
// other command line keeps its meaning (any unknown letter opens the configuration).
// `systemOptions`: the lines of the options this system's program takes beside the mode letters
// (a screen locker's on Linux), listed after them.
std::optional<std::string> InformationRequest(const std::vector<std::string>& args,
                                              std::string_view systemOptions = {});

}  // namespace saver
