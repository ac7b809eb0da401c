#include "backends/posix/posix_shell.h"

#include <errno.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace saver {

void TPosixShell::OpenAddress(const std::string& address) {
  if (address.empty()) return;
  // Everything the child needs is prepared before the fork: after it only exec and _exit.
  std::string program = "xdg-open";
  std::vector<char*> argv{program.data(), const_cast<char*>(address.c_str()), nullptr};
  pid_t child = fork();
  if (child < 0) return;
  if (child == 0) {
    // A second fork detaches the opener, so the saver neither waits for it nor leaves a zombie.
    pid_t opener = fork();
    if (opener == 0) {
      setsid();
      execvp(argv[0], argv.data());
      _exit(127);
    }
    _exit(opener < 0 ? 1 : 0);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace saver
