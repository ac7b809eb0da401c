#pragma once
// Shell services: opening an address.
#include <string>

namespace saver {

class IShell {
 public:
  virtual ~IShell() = default;
  // Opens an address (web page, file) with the user's default program. The address is data,
  // never part of a command line. Failures are silent.
  virtual void OpenAddress(const std::string& address) = 0;
};

}  // namespace saver
