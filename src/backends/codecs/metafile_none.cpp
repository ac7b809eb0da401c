// Metafiles where the system has no GDI to play them: no maintained library turns WMF or EMF
// records into pixels, so the items are skipped like any picture that cannot be decoded.
#include "backends/codecs/library_decoders.h"

#include "pictures/codecs.h"

namespace saver::codecs {

TBitmap32 LoadMetafile(const std::string& path) {
  throw TPictureError("metafiles are drawn by the Windows player only: " + path);
}

}  // namespace saver::codecs
