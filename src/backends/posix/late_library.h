#pragma once
// A shared library loaded when it is first needed rather than when the program starts: the media
// and toolkit libraries bring a few hundred libraries with them, which would cost every start
// (and the first picture) a good part of a second while most runs never use them. The libraries
// are optional: a system without one loses only what it serves, said once on stderr. Each user
// lists the functions it calls; they are looked up once, all or none.
#include <array>
#include <string>

namespace saver {

// One optional library: every soname the distributions ship it under, newest first (a player
// built on one system runs on others, whose versions differ), and what the program does without it.
struct TLateLibrarySpec {
  const char* Name;
  std::array<const char*, 4> Sonames;  // unused places are null
  const char* Without;
};

// The optional libraries of the Linux back ends.
inline constexpr TLateLibrarySpec kGtkLibrary{
    "GTK 3", {"libgtk-3.so.0"}, "the configuration panel is replaced by a notice"};
inline constexpr TLateLibrarySpec kMpvLibrary{
    "libmpv", {"libmpv.so.2", "libmpv.so.1"}, "music, sounds and videos are skipped"};
inline constexpr TLateLibrarySpec kFluidSynthLibrary{
    "FluidSynth", {"libfluidsynth.so.3", "libfluidsynth.so.2"}, "MIDI melodies are skipped"};
inline constexpr TLateLibrarySpec kWebKitLibrary{
    "WebKitGTK", {"libwebkit2gtk-4.1.so.0"}, "Flash items are skipped"};
inline constexpr TLateLibrarySpec kFontconfigLibrary{
    "fontconfig", {"libfontconfig.so.1"}, "text is drawn in the built-in DejaVu Sans"};

class TLateLibrary {
 public:
  // Loads the first of the spec's sonames that loads, with its dependencies. Never unloaded.
  explicit TLateLibrary(const TLateLibrarySpec& spec);
  TLateLibrary(const TLateLibrary&) = delete;
  TLateLibrary& operator=(const TLateLibrary&) = delete;

  bool Loaded() const { return FHandle != nullptr; }
  // The soname that loaded; empty when none did.
  const std::string& Soname() const { return FSoname; }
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
  std::string FSoname;
  std::string FError;
};

// "saver: <name> cannot be loaded (<why>): <what the program does without it>", on stderr.
std::string LateLibraryAbsence(const TLateLibrarySpec& spec, const std::string& why);
void ReportLateLibraryAbsence(const TLateLibrarySpec& spec, const std::string& why);

// A table of a library's functions, filled once; Error says why it could not be (empty when it
// was).
template <class TTable>
struct TLateTable {
  TTable Table;
  std::string Error;
};

// Loads the library and fills the table with `bindAll(library, table)` (true when every function
// was found); when either fails, says so on stderr. Meant to initialise a function-local static,
// so that it runs, and says so, once per run.
template <class TTable, class TBindAll>
TLateTable<TTable> LoadLateTable(const TLateLibrarySpec& spec, TBindAll bindAll) {
  TLateTable<TTable> result;
  TLateLibrary library(spec);  // the library stays loaded: nothing unloads it
  if (!library.Loaded() || !bindAll(library, result.Table)) {
    result.Error = library.Error();
    ReportLateLibraryAbsence(spec, result.Error);
  }
  return result;
}

}  // namespace saver
