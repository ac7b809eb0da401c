#pragma once
// The screen-saver password services on Linux desktops belong to the screen locker (the saver
// itself never locks): there is no password to check or change here, so every check verifies.
#include "platform/password.h"

namespace saver {

class TPosixPasswordServices : public IPasswordServices {
 public:
  bool PasswordEnabled() override { return false; }
  bool VerifyPassword() override { return true; }
  void ChangePassword(uint64_t) override {}
};

}  // namespace saver
