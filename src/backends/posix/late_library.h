#pragma once
// A shared library loaded when it is first needed rather than when the program starts: the media
// and toolkit libraries bring a few hundred libraries with them, which would cost every start
// (and the first picture) a good part of a second while most runs never use them. Each user
// lists the functions it calls; they are looked up once, all or none.
#include <initializer_list>
#include <string>

namespace saver {

class TLateLibrary {
 public:
  // Loads the first of `names` (sonames) that loads, with its dependencies. Never unloaded.
  explicit TLateLibrary(std::initializer_list<const char*> names);
  TLateLibrary(const TLateLibrary&) = delete;
  TLateLibrary& operator=(const TLateLibrary&) = delete;

  bool Loaded() const { return FHandle != nullptr; }
  // Why the library or a function could not be found; empty while all is well.
  const std::string& Error() const { return FError; }

  // The address of `name` in the library or its dependencies; null (and Error set) when absent.
  void* Find(const char* name);

  // Fills `slot` (a function pointer) with `name`; false when it is absent.
  template <class TFunction>
  bool Bind(TFunction& slot, const char* name) {
    slot = reinterpret_cast<TFunction>(Find(name));
    return slot != nullptr;
  }

 private:
  void* FHandle = nullptr;
  std::string FError;
};

}  // namespace saver
