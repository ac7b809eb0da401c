#pragma once
// fontconfig, loaded when the first text is measured or drawn rather than linked: a system without
// it (a bare X server's, a minimal container's) still draws text, in the engine's built-in face.
// Files of this back end include this header instead of the library's own: the calls below go
// through a table filled from the library.
#include <fontconfig/fontconfig.h>

#define SAVER_FONTCONFIG_FUNCTIONS(X) \
  X(FcConfigDestroy) X(FcConfigSubstitute) X(FcDefaultSubstitute) X(FcFontMatch) \
  X(FcInitLoadConfigAndFonts) X(FcPatternAddBool) X(FcPatternAddInteger) X(FcPatternAddString) \
  X(FcPatternCreate) X(FcPatternDestroy) X(FcPatternGetInteger) X(FcPatternGetString)

namespace saver {

#define SAVER_LATE_SLOT(name) decltype(&::name) name = nullptr;
struct TFontconfigFunctions {
  SAVER_FONTCONFIG_FUNCTIONS(SAVER_LATE_SLOT)
};
#undef SAVER_LATE_SLOT

// The table, the library loaded on the first call; null when it cannot be loaded (stderr hears of
// it once).
const TFontconfigFunctions* FontconfigFunctions();

}  // namespace saver

// The file that fills the table needs the functions' own names. Callers check
// FontconfigFunctions() first: these calls assume the library is there.
#ifndef SAVER_FONTCONFIG_API_FILLING_TABLE
#define SAVER_FONTCONFIG_CALL(name) ::saver::FontconfigFunctions()->name
#define FcConfigDestroy SAVER_FONTCONFIG_CALL(FcConfigDestroy)
#define FcConfigSubstitute SAVER_FONTCONFIG_CALL(FcConfigSubstitute)
#define FcDefaultSubstitute SAVER_FONTCONFIG_CALL(FcDefaultSubstitute)
#define FcFontMatch SAVER_FONTCONFIG_CALL(FcFontMatch)
#define FcInitLoadConfigAndFonts SAVER_FONTCONFIG_CALL(FcInitLoadConfigAndFonts)
#define FcPatternAddBool SAVER_FONTCONFIG_CALL(FcPatternAddBool)
#define FcPatternAddInteger SAVER_FONTCONFIG_CALL(FcPatternAddInteger)
#define FcPatternAddString SAVER_FONTCONFIG_CALL(FcPatternAddString)
#define FcPatternCreate SAVER_FONTCONFIG_CALL(FcPatternCreate)
#define FcPatternDestroy SAVER_FONTCONFIG_CALL(FcPatternDestroy)
#define FcPatternGetInteger SAVER_FONTCONFIG_CALL(FcPatternGetInteger)
#define FcPatternGetString SAVER_FONTCONFIG_CALL(FcPatternGetString)
#endif
