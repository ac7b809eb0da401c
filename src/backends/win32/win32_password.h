#pragma once
// The system's screen-saver password services: the check through "PASSWORD.CPL" when the user's
// "ScreenSaveUsePassword" asks for one, the change dialog through "MPR.DLL". Both libraries are
// loaded from the system folder by full path; current systems have neither, and their absence
// means verified (the check) and nothing to do (the change).
#include "platform/password.h"

namespace saver {

class TWin32PasswordServices : public IPasswordServices {
 public:
  bool PasswordEnabled() override;
  bool VerifyPassword() override;
  void ChangePassword(uint64_t parentHandle) override;
};

}  // namespace saver
