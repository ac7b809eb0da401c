#pragma once
// Shell services of the Windows back end: the exit address opened by the shell's open operation;
// on Windows 2000 and XP by starting the web browser directly and waiting for it to end.
#include <string>

#include "platform/shell.h"

namespace saver {

// The browser's command line of 2000 and XP: the quoted program and the address as one argument
// (a quote inside the address is percent-encoded, so the address cannot end the argument).
std::wstring BrowserCommandLine(const std::wstring& program, const std::string& address);

class TWin32Shell : public IShell {
 public:
  void OpenAddress(const std::string& address) override;
};

}  // namespace saver
