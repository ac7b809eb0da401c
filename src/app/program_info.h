#pragma once
// What the player says of itself when asked (--help, --version), before any mode is chosen.
#include <optional>
#include <string>
#include <vector>

namespace saver {

// The version of this build, from the project's version number.
extern const char* const kProgramVersion;

// The text for `--help` or `--version` when the first argument asks for one, else nothing: every
// other command line keeps its meaning (any unknown letter opens the configuration).
std::optional<std::string> InformationRequest(const std::vector<std::string>& args);

}  // namespace saver
