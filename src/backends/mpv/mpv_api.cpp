#define SAVER_MPV_API_FILLING_TABLES
#include "backends/mpv/mpv_api.h"

#include "backends/posix/late_library.h"
#include "platform/media.h"

namespace saver {

namespace {

// Loads a library and its table once; the same error for every later call when that failed.
template <class TTable, class TBindAll>
const TTable& LoadOnce(std::initializer_list<const char*> names, TBindAll bindAll) {
  struct TLoaded {
    TTable Table;
    std::string Error;
  };
  static const TLoaded loaded = [&] {
    TLoaded result;
    static TLateLibrary library(names);
    if (!library.Loaded() || !bindAll(library, result.Table))
      result.Error = library.Error().empty() ? "cannot load the library" : library.Error();
    return result;
  }();
  if (!loaded.Error.empty()) throw EMediaError(loaded.Error);
  return loaded.Table;
}

}  // namespace

const TMpvFunctions& MpvFunctions() {
  return LoadOnce<TMpvFunctions>({"libmpv.so.2", "libmpv.so.1"}, [](TLateLibrary& library, TMpvFunctions& t) {
    bool all = true;
#define SAVER_BIND(name) all = library.Bind(t.name, #name) && all;
    SAVER_MPV_FUNCTIONS(SAVER_BIND)
#undef SAVER_BIND
    return all;
  });
}

const TFluidFunctions& FluidFunctions() {
  return LoadOnce<TFluidFunctions>({"libfluidsynth.so.3", "libfluidsynth.so.2"},
                                   [](TLateLibrary& library, TFluidFunctions& t) {
                                     bool all = true;
#define SAVER_BIND(name) all = library.Bind(t.name, #name) && all;
                                     SAVER_FLUID_FUNCTIONS(SAVER_BIND)
#undef SAVER_BIND
                                     return all;
                                   });
}

}  // namespace saver
