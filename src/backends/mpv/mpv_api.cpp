/*
 * Binds the functions of libmpv and FluidSynth into tables on first use; the define keeps out the
 * header's macros, which would replace the bare names bound here.
 */
#define SAVER_MPV_API_FILLING_TABLES
#include "backends/mpv/mpv_api.h"

#include "backends/posix/late_library.h"
#include "platform/media.h"

namespace saver {

namespace {

// The table, or EMediaError saying what is missing (the same for every call; stderr hears of it
// once).
template <class TTable>
const TTable& TableOrThrow(const TLateTable<TTable>& loaded) {
  if (!loaded.Error.empty()) throw EMediaError(loaded.Error);
  return loaded.Table;
}

}  // namespace

const TMpvFunctions& MpvFunctions() {
  // A failed load is kept in the static, not thrown from its initialiser, which would then run
  // again on the next call.
  static const TLateTable<TMpvFunctions> loaded =
      LoadLateTable<TMpvFunctions>(kMpvLibrary, [](TLateLibrary& library, TMpvFunctions& t) {
        bool all = true;
// Bind stands before the && so that it still runs for every name after one is missing.
#define SAVER_BIND(name) all = library.Bind(t.name, #name) && all;
        SAVER_MPV_FUNCTIONS(SAVER_BIND)
#undef SAVER_BIND
        return all;
      });
  return TableOrThrow(loaded);
}

const TFluidFunctions& FluidFunctions() {
  static const TLateTable<TFluidFunctions> loaded =
      LoadLateTable<TFluidFunctions>(kFluidSynthLibrary, [](TLateLibrary& library, TFluidFunctions& t) {
        bool all = true;
#define SAVER_BIND(name) all = library.Bind(t.name, #name) && all;
        SAVER_FLUID_FUNCTIONS(SAVER_BIND)
#undef SAVER_BIND
        return all;
      });
  return TableOrThrow(loaded);
}

}  // namespace saver
