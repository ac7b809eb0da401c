#pragma once
// Shell and system services: opening an address, and the screen-saver password services.
#include <cstdint>
#include <string>

namespace saver {

class IShell {
 public:
  virtual ~IShell() = default;
  // Opens an address (web page, file) with the user's default program. The address is data,
  // never part of a command line. Failures are silent.
  virtual void OpenAddress(const std::string& address) = 0;
};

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
