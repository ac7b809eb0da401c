#define SAVER_GTK_API_FILLING_TABLE
#include "backends/gtk/gtk_api.h"

#include <stdexcept>
#include <string>

#include "backends/posix/late_library.h"

namespace saver {

const TGtkFunctions& GtkFunctions() {
  struct TLoaded {
    TGtkFunctions Table;
    std::string Error;
  };
  static const TLoaded loaded = [] {
    TLoaded result;
    // Its dependencies (GDK, GLib, GObject, cairo, the pixbuf library) come with it, and the
    // functions are looked up among them too.
    static TLateLibrary library({"libgtk-3.so.0"});
    bool all = library.Loaded();
#define SAVER_BIND(name) all = all && library.Bind(result.Table.name, #name);
    SAVER_GTK_FUNCTIONS(SAVER_BIND)
#undef SAVER_BIND
    if (!all) result.Error = "GTK 3 cannot be loaded: " + library.Error();
    return result;
  }();
  if (!loaded.Error.empty()) throw std::runtime_error(loaded.Error);
  return loaded.Table;
}

}  // namespace saver
