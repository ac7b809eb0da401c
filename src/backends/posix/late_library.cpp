#include "backends/posix/late_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>

namespace saver {

namespace {

// dlerror()'s text for a library that is simply not installed (one of its dependencies missing
// is said in the same words, but of that dependency).
bool NotInstalled(const char* why, const char* soname) {
  return why == nullptr ||
         (std::strncmp(why, soname, std::strlen(soname)) == 0 && std::strstr(why, "No such file") != nullptr);
}

}  // namespace

TLateLibrary::TLateLibrary(const TLateLibrarySpec& spec) {
  std::string tried, otherFailure;
  int count = 0;
  for (const char* soname : spec.Sonames) {
    if (soname == nullptr) break;
    // Global, so that modules the library loads in turn (toolkit themes, codecs) find it.
    FHandle = dlopen(soname, RTLD_NOW | RTLD_GLOBAL);
    if (FHandle) {
      FSoname = soname;
      return;
    }
    const char* why = dlerror();
    tried += (tried.empty() ? "" : ", ") + std::string(soname);
    ++count;
    // A library that is there but cannot load (a dependency missing, a damaged file) says more
    // than one that is not there.
    if (!NotInstalled(why, soname) && otherFailure.empty()) otherFailure = why;
  }
  if (!otherFailure.empty()) FError = otherFailure;
  else FError = count == 1 ? tried + " is not installed" : "none of " + tried + " is installed";
}

void* TLateLibrary::Find(const char* name) {
  if (!FHandle) return nullptr;
  dlerror();
  void* address = dlsym(FHandle, name);
  if (!address && FError.empty()) FError = FSoname + " has no function " + name;
  return address;
}

std::string LateLibraryAbsence(const TLateLibrarySpec& spec, const std::string& why) {
  return std::string("saver: ") + spec.Name + " cannot be loaded (" + why + "): " + spec.Without;
}

void ReportLateLibraryAbsence(const TLateLibrarySpec& spec, const std::string& why) {
  std::fprintf(stderr, "%s\n", LateLibraryAbsence(spec, why).c_str());
}

}  // namespace saver
