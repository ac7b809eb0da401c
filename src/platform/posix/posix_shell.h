#pragma once
// The shell on Linux desktops: addresses open with `xdg-open`, started without a shell so that
// the address is only ever an argument; and the screen-saver password services, which belong to
// the screen locker on this platform (the saver itself never locks).
#include "platform/shell.h"

namespace saver {

class TPosixShell : public IShell {
 public:
  void OpenAddress(const std::string& address) override;
};

class TPosixPasswordServices : public IPasswordServices {
 public:
  bool PasswordEnabled() override { return false; }
  bool VerifyPassword() override { return true; }
  void ChangePassword(uint64_t) override {}
};

}  // namespace saver
