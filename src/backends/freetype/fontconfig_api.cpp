/*
 * Binds the fontconfig functions at run time, once, on the first call, and returns the shared
 * table, or null if loading it left an error.
 */
#define SAVER_FONTCONFIG_API_FILLING_TABLE
#include "backends/freetype/fontconfig_api.h"

#include "backends/posix/late_library.h"

namespace saver {

const TFontconfigFunctions* FontconfigFunctions() {
  static const TLateTable<TFontconfigFunctions> loaded =
      LoadLateTable<TFontconfigFunctions>(kFontconfigLibrary, [](TLateLibrary& library, TFontconfigFunctions& t) {
        bool all = true;
// Bind stands before && so that each name is tried even after one has failed.
#define SAVER_BIND(name) all = library.Bind(t.name, #name) && all;
        SAVER_FONTCONFIG_FUNCTIONS(SAVER_BIND)
#undef SAVER_BIND
        return all;
      });
  return loaded.Error.empty() ? &loaded.Table : nullptr;
}

}  // namespace saver
