/*
 * Runs one turn of GLib's main context around a wait made by the caller: Prepare, the wait, then
 * Dispatch. GLib's descriptors come first in the list Dispatch reads and the watches follow, so
 * their order must not change in between.
 */
#include "backends/gtk/glib_poll.h"

namespace saver {

TGlibPoll::TGlibPoll() : FContext(g_main_context_default()) { g_main_context_acquire(FContext); }

TGlibPoll::~TGlibPoll() { g_main_context_release(FContext); }

int TGlibPoll::Prepare(std::vector<pollfd>& fds) {
  g_main_context_prepare(FContext, &FPriority);
  gint timeout = -1;
  for (;;) {
    // The call returns how many descriptors there are, even when the array is too short, so it is
    // enlarged and the query repeated.
    FCount = g_main_context_query(FContext, FPriority, &timeout, FFds.data(), gint(FFds.size()));
    if (size_t(FCount) <= FFds.size()) break;
    FFds.resize(size_t(FCount));
  }
  FPrepared = true;
  for (gint i = 0; i < FCount; ++i) fds.push_back(pollfd{FFds[size_t(i)].fd, short(FFds[size_t(i)].events), 0});
  for (const TWatch& watch : FWatches) fds.push_back(pollfd{watch.Fd, POLLIN, 0});
  return timeout;
}

void TGlibPoll::Watch(int fd, std::function<void()> onReadable) { FWatches.push_back({fd, std::move(onReadable)}); }

void TGlibPoll::Dispatch(const std::vector<pollfd>& fds) {
  if (!FPrepared) return;
  FPrepared = false;
  for (gint i = 0; i < FCount && size_t(i) < fds.size(); ++i) FFds[size_t(i)].revents = gushort(fds[size_t(i)].revents);
  // Ours after GLib's, in the order they were added; a handler may add more, watched next time.
  std::vector<std::function<void()>> ready;
  for (size_t w = 0; w < FWatches.size() && size_t(FCount) + w < fds.size(); ++w)
    if (fds[size_t(FCount) + w].revents & (POLLIN | POLLHUP | POLLERR)) ready.push_back(FWatches[w].OnReadable);
  if (g_main_context_check(FContext, FPriority, FFds.data(), FCount)) g_main_context_dispatch(FContext);
  for (const std::function<void()>& handler : ready) handler();
}

}  // namespace saver
