#pragma once
// The system's screen-saver password services: the check before a full-screen saver ends, and
// the change dialog of password mode.
#include <cstdint>

namespace saver {

// The system's screen-saver password services.
class IPasswordServices {
 public:
  virtual ~IPasswordServices() = default;
  // Whether the system asks for a password when the screen saver ends.
  virtual bool PasswordEnabled() = 0;
  // Runs the system's check; true when the saver may end.
  virtual bool VerifyPassword() = 0;
  // Runs the system's change dialog for the given parent window.
  virtual void ChangePassword(uint64_t parentHandle) = 0;
};

}  // namespace saver
