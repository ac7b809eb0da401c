#pragma once
// GLib's main context served from the saver's own loop: its descriptors are watched in the same
// wait as the X connection and the loop's wake-ups, and what became ready is dispatched after it.
// GTK's windows then live inside the saver's message loop, timers and hand-offs included.
#include <functional>
#include <vector>

#include "backends/gtk/gtk_api.h"

#include "backends/linux/sdl_events.h"

namespace saver {

class TGlibPoll : public IForeignPoll {
 public:
  TGlibPoll();
  ~TGlibPoll() override;
  TGlibPoll(const TGlibPoll&) = delete;
  TGlibPoll& operator=(const TGlibPoll&) = delete;

  int Prepare(std::vector<pollfd>& fds) override;
  void Dispatch(const std::vector<pollfd>& fds) override;

  // A descriptor of the back end's own, watched in the same wait: `onReadable` runs after a wait
  // in which it became readable.
  void Watch(int fd, std::function<void()> onReadable);

 private:
  struct TWatch {
    int Fd;
    std::function<void()> OnReadable;
  };
  std::vector<TWatch> FWatches;
  GMainContext* FContext;
  std::vector<GPollFD> FFds;
  gint FPriority = 0;
  gint FCount = 0;
  bool FPrepared = false;
};

}  // namespace saver
