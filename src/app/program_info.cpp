/*
 * Looks only at the first argument and returns the version line or the help text, or nothing when
 * the command line is empty or starts with anything else.
 */
#include "app/program_info.h"

namespace saver {

#ifndef SAVER_VERSION
#define SAVER_VERSION "unknown"
#endif
const char* const kProgramVersion = SAVER_VERSION;

std::optional<std::string> InformationRequest(const std::vector<std::string>& args, std::string_view systemOptions) {
  if (args.empty()) return std::nullopt;
  if (args[0] == "--version") return std::string("saver ") + kProgramVersion + "\n";
  if (args[0] != "--help" && args[0] != "-h") return std::nullopt;
  // `systemOptions` goes in unchanged between the `/a` line and the blank line before the
  // presentation note, so its text has to bring its own line ends; the empty default adds nothing.
  return std::string(
             "A slideshow screen saver that carries its own pictures.\n"
             "\n"
             "usage: saver [/s | /p ID | /c | /a ID]\n"
             "  /s        run the saver full screen\n"
             "  /p ID     draw the preview into the window ID (decimal, or hexadecimal after 0x)\n"
             "  /c        configuration (also without arguments, and for any other letter)\n"
             "  /a ID     change the saver's password (where the system keeps one)\n") +
         std::string(systemOptions) +
         "\n"
         "A copy whose name ends in .exe runs as a presentation: full screen, a left click moves\n"
         "on, Escape ends it (where the package allows it).\n"
         "  --help    this text\n"
         "  --version the version\n";
}

}  // namespace saver
