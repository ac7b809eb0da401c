#include "backends/posix/late_library.h"

#include <dlfcn.h>

namespace saver {

TLateLibrary::TLateLibrary(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    // Global, so that modules the library loads in turn (toolkit themes, codecs) find it.
    FHandle = dlopen(name, RTLD_NOW | RTLD_GLOBAL);
    if (FHandle) return;
    const char* why = dlerror();
    FError = why ? why : std::string("cannot load ") + name;
  }
}

void* TLateLibrary::Find(const char* name) {
  if (!FHandle) return nullptr;
  dlerror();
  void* address = dlsym(FHandle, name);
  if (!address && FError.empty()) FError = std::string("no function ") + name + " in the library";
  return address;
}

}  // namespace saver
