#include "backends/linux/linux_desktop.h"

namespace saver {

bool TLinuxDesktop::CaptureDesktop(const TRect& rect, TBitmap32& into) {
  const TRect origin = FWindows.ScreenOnRoot();
  const TRect onRoot{origin.Left + rect.Left, origin.Top + rect.Top, origin.Left + rect.Right,
                     origin.Top + rect.Bottom};
  return FDisplay.CaptureRoot(onRoot, into);
}

}  // namespace saver
