#define SAVER_GTK_API_FILLING_TABLE
#include "backends/gtk/gtk_api.h"

#include <stdexcept>
#include <string>

#include "backends/posix/late_library.h"

namespace saver {

namespace {

// Loaded on the first call; stderr hears once when it cannot be.
const TLateTable<TGtkFunctions>& LoadedGtk() {
  static const TLateTable<TGtkFunctions> loaded =
      LoadLateTable<TGtkFunctions>(kGtkLibrary, [](TLateLibrary& library, TGtkFunctions& t) {
        // Its dependencies (GDK, GLib, GObject, cairo, the pixbuf library) come with it, and the
        // functions are looked up among them too.
        bool all = true;
#define SAVER_BIND(name) all = all && library.Bind(t.name, #name);
        SAVER_GTK_FUNCTIONS(SAVER_BIND)
#undef SAVER_BIND
        return all;
      });
  return loaded;
}

}  // namespace

const TGtkFunctions& GtkFunctions() {
  const TLateTable<TGtkFunctions>& loaded = LoadedGtk();
  if (!loaded.Error.empty()) throw std::runtime_error("GTK 3 cannot be loaded: " + loaded.Error);
  return loaded.Table;
}

bool GtkAvailable() { return LoadedGtk().Error.empty(); }

}  // namespace saver
