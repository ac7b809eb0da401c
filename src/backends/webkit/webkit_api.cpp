#define SAVER_WEBKIT_API_FILLING_TABLE
#include "backends/webkit/webkit_api.h"

#include <stdexcept>
#include <string>

#include "backends/posix/late_library.h"

namespace saver {

const TWebKitFunctions& WebKitFunctions() {
  struct TLoaded {
    TWebKitFunctions Table;
    std::string Error;
  };
  static const TLoaded loaded = [] {
    TLoaded result;
    // GTK, GDK, GLib and libsoup come with it, and the functions are looked up among them too.
    static TLateLibrary library(kWebKitLibrary);
    bool all = library.Loaded();
#define SAVER_BIND(name) all = all && library.Bind(result.Table.name, #name);
    SAVER_WEBKIT_FUNCTIONS(SAVER_BIND)
#undef SAVER_BIND
    if (!all) result.Error = "WebKitGTK cannot be loaded: " + library.Error();
    return result;
  }();
  if (!loaded.Error.empty()) throw std::runtime_error(loaded.Error);
  return loaded.Table;
}

}  // namespace saver
