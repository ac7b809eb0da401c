#pragma once
// The commands of saverkit. Each command lives in its own file and defines k<Name>Command; the
// list below is the only place that names them all.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace saver {

struct TCommand {
  std::string_view Name;
  std::string_view Synopsis;  // arguments after the command name
  std::string_view Summary;   // one line for `saverkit --help`
  std::string_view Details;   // more lines for `saverkit <command> --help`; may be empty
  // Returns the exit status; throws TUsageError for bad arguments (status 2) and any other
  // exception for a failure (status 1).
  int (*Run)(const std::vector<std::string>& args);
};

// Adding a command: write its file and add X(Name) here.
#define SAVERKIT_COMMANDS(X) \
  X(Build)                   \
  X(Inspect)                 \
  X(Extract)                 \
  X(Effects)                 \
  X(Demo)                    \
  X(Play)                    \
  X(Install)                 \
  X(Uninstall)

#define SAVERKIT_DECLARE_COMMAND(Name) extern const TCommand k##Name##Command;
SAVERKIT_COMMANDS(SAVERKIT_DECLARE_COMMAND)
#undef SAVERKIT_DECLARE_COMMAND

// Bad command-line usage: the dispatcher prints the message and the command's synopsis.
class TUsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The path of the running saverkit executable.
std::filesystem::path SaverkitPath();

}  // namespace saver
