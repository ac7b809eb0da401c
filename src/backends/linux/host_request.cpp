// A screen locker's command line (what it recognises: host_request.h).
#include "backends/linux/host_request.h"

#include <charconv>

namespace saver {

// The whole text has to be the number: "12ab", a sign, an overflow of 64 bits and a bare "0x" are
// all refused. `id` is written only on success.
bool ParseWindowId(const std::string& text, uint64_t& id) {
  const char* first = text.data();
  const char* last = text.data() + text.size();
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    first += 2;
    base = 16;
  }
  uint64_t value = 0;
  auto [end, error] = std::from_chars(first, last, value, base);
  if (error != std::errc() || end != last || first == last || value == 0) return false;
  id = value;
  return true;
}

// The first host option decides and later arguments are not looked at. On a malformed id, Kind
// stays None and only Error is set.
THostRequest ParseHostRequest(const std::vector<std::string>& args, const char* environmentWindow) {
  THostRequest request;
  uint64_t envId = 0;
  const bool envValid = environmentWindow && ParseWindowId(environmentWindow, envId);
  for (size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    // Dropping one dash lets "--root" and "-root" share the same comparisons.
    if (arg.rfind("--", 0) == 0) arg.erase(0, 1);
    if (arg == "-root") {
      // An environment value that does not parse counts as not set, so the real root window is
      // used.
      if (envValid) {
        request.Kind = THostKind::Window;
        request.Window = envId;
      } else {
        request.Kind = THostKind::Root;
      }
      return request;
    }
    std::string value;
    if (arg == "-window-id") {
      if (i + 1 < args.size()) value = args[i + 1];
    } else if (arg.rfind("-window-id=", 0) == 0) {
      value = arg.substr(11);
    } else {
      continue;
    }
    // With no argument after -window-id, value is empty and ends up here as an error too.
    if (!ParseWindowId(value, request.Window)) {
      request.Error = "-window-id needs a window id (decimal or 0x hex), not \"" + value + "\"";
      return request;
    }
    request.Kind = THostKind::Window;
    return request;
  }
  if (args.empty() && envValid) {
    request.Kind = THostKind::Window;
    request.Window = envId;
  }
  return request;
}

}  // namespace saver
