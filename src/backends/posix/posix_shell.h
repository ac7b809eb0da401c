#pragma once
// The shell on Linux desktops: addresses open with `xdg-open`, started without a shell so that
// the address is only ever an argument.
#include "platform/shell.h"

namespace saver {

class TPosixShell : public IShell {
 public:
  void OpenAddress(const std::string& address) override;
};

}  // namespace saver
