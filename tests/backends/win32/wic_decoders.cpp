// The Windows back end's tests read pictures as the Windows player does: with the decoders of the
// imaging component, installed before the first test runs.
#include "backends/win32/wic_decoders.h"

namespace {

const bool kInstalled = (saver::SetPictureDecoders(&saver::kWicPictureDecoders), true);

}  // namespace
