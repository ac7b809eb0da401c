// saverkit: builds savers from manifests and looks inside their packages.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "app/program_info.h"
#include "backends/codecs/library_decoders.h"
#include "programs/saverkit/saverkit_commands.h"

namespace saver {
namespace {

// Turns each name of SAVERKIT_COMMANDS into the address of its command, so the table follows the
// header's list and its order. A listed command that is defined nowhere fails at link time.
#define SAVERKIT_LIST_COMMAND(Name) &k##Name##Command,
const TCommand* const kCommands[] = {SAVERKIT_COMMANDS(SAVERKIT_LIST_COMMAND)};
#undef SAVERKIT_LIST_COMMAND

// Set by Main before a command runs; SaverkitPath needs it only as its fallback.
std::filesystem::path gProgramPath;

void PrintHelp(std::FILE* to) {
  std::fprintf(to, "usage: saverkit <command> [arguments]\n\ncommands:\n");
  // A string_view need not end in a null, so each one is printed with its length as the precision.
  for (const TCommand* command : kCommands)
    std::fprintf(to, "  %-8.*s %.*s\n", int(command->Name.size()), command->Name.data(), int(command->Summary.size()),
                 command->Summary.data());
  std::fprintf(to, "\n'saverkit <command> --help' describes one command.\n");
}

void PrintCommandHelp(const TCommand& command, std::FILE* to) {
  std::fprintf(to, "usage: saverkit %.*s %.*s\n\n%.*s\n", int(command.Name.size()), command.Name.data(),
               int(command.Synopsis.size()), command.Synopsis.data(), int(command.Summary.size()), command.Summary.data());
  // Details brings its own final newline, so the format adds none after it.
  if (!command.Details.empty()) std::fprintf(to, "\n%.*s", int(command.Details.size()), command.Details.data());
}

// Exit status: 0 for help and version, 2 for wrong usage or an unknown command, 1 for any other
// std::exception, otherwise what the command returns.
int Main(int argc, char** argv) {
  gProgramPath = argc > 0 ? argv[0] : "saverkit";
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (args.empty()) {
    PrintHelp(stderr);
    return 2;
  }
  if (args[0] == "--version") {
    std::printf("saverkit %s\n", kProgramVersion);
    return 0;
  }
  if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    PrintHelp(stdout);
    return 0;
  }
  for (const TCommand* command : kCommands) {
    if (command->Name != args[0]) continue;
    args.erase(args.begin());
    // Looked for among all arguments before Run, so a command never sees --help, not even in the
    // place of an option's value.
    for (const std::string& arg : args)
      if (arg == "--help" || arg == "-h") {
        PrintCommandHelp(*command, stdout);
        return 0;
      }
    try {
      // TUsageError is itself a std::exception, so its handler has to come first; otherwise bad
      // usage would end with status 1 and no synopsis.
      return command->Run(args);
    } catch (const TUsageError& error) {
      std::fprintf(stderr, "saverkit %s: %s\n", std::string(command->Name).c_str(), error.what());
      std::fprintf(stderr, "usage: saverkit %.*s %.*s\n", int(command->Name.size()), command->Name.data(),
                   int(command->Synopsis.size()), command->Synopsis.data());
      return 2;
    } catch (const std::exception& error) {
      std::fprintf(stderr, "saverkit %s: %s\n", std::string(command->Name).c_str(), error.what());
      return 1;
    }
  }
  std::fprintf(stderr, "saverkit: unknown command \"%s\"\n\n", args[0].c_str());
  PrintHelp(stderr);
  return 2;
}

}  // namespace

// On Linux the link names the running executable whatever the current directory is. Where it
// cannot be read, argv[0] is resolved against the current directory.
std::filesystem::path SaverkitPath() {
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) return self;
  return std::filesystem::absolute(gProgramPath, error);
}

}  // namespace saver

int main(int argc, char** argv) {
  // Has to precede Main, so that the decoders are in place when a command reads a picture.
  saver::SetPictureDecoders(&saver::kLibraryPictureDecoders);
  return saver::Main(argc, argv);
}
