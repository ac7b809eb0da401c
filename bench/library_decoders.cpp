// Every benchmark program reads pictures as the Linux player does: with the decoders of the open
// libraries, installed before the first benchmark runs.
#include "backends/codecs/library_decoders.h"

namespace {

const bool kInstalled = (saver::SetPictureDecoders(&saver::kLibraryPictureDecoders), true);

}  // namespace
