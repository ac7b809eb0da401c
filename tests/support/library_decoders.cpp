// Every test program reads pictures as the Linux player and saverkit do: with the decoders of the
// open libraries, installed before the first test runs.
#include "backends/codecs/library_decoders.h"

namespace {

const bool kInstalled = (saver::SetPictureDecoders(&saver::kLibraryPictureDecoders), true);

}  // namespace
