#include "backends/posix/panel_instance.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace saver {

namespace {

constexpr char kRaise[] = "raise\n";

// The socket's address in the abstract namespace: the user and a hash of the key, so that its
// length is fixed and nothing of the key needs escaping.
sockaddr_un AddressOf(const std::string& key, socklen_t& length) {
  uint64_t hash = 0xCBF29CE484222325ull;  // FNV-1a
  for (unsigned char c : key) hash = (hash ^ c) * 0x100000001B3ull;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  char name[64];
  const int n = std::snprintf(name, sizeof name, "lumivane-panel-%u-%016llx", unsigned(getuid()),
                              static_cast<unsigned long long>(hash));
  // The first byte stays 0: an abstract name, which no file stands for.
  std::memcpy(address.sun_path + 1, name, size_t(n));
  length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size_t(n));
  return address;
}

// Whether the process at the other end of a connected socket runs as this user.
bool SameUser(int socket) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == getuid();
}

}  // namespace

TPanelInstance::~TPanelInstance() {
  if (FSocket >= 0) close(FSocket);
}

bool TPanelInstance::Claim(const std::string& key) {
  if (FSocket >= 0) return true;
  socklen_t length = 0;
  const sockaddr_un address = AddressOf(key, length);
  const int own = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (own < 0) return true;
  if (bind(own, reinterpret_cast<const sockaddr*>(&address), length) == 0 && listen(own, 4) == 0) {
    FSocket = own;
    return true;
  }
  const bool taken = errno == EADDRINUSE;
  close(own);
  if (!taken) return true;
  // Another panel: ask it to come forward, if it is this user's.
  const int peer = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (peer < 0) return true;
  bool asked = false;
  if (connect(peer, reinterpret_cast<const sockaddr*>(&address), length) == 0 && SameUser(peer))
    asked = send(peer, kRaise, sizeof kRaise - 1, MSG_NOSIGNAL) == ssize_t(sizeof kRaise - 1);
  close(peer);
  return !asked;
}

void TPanelInstance::Serve() {
  if (FSocket < 0) return;
  for (;;) {
    const int peer = accept4(FSocket, nullptr, nullptr, SOCK_CLOEXEC);
    if (peer < 0) return;
    // The request is a few bytes sent at once; a peer that sends nothing in time is ignored.
    char request[sizeof kRaise] = {};
    timeval wait{1, 0};
    setsockopt(peer, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    const ssize_t got = recv(peer, request, sizeof request - 1, MSG_WAITALL);
    const bool raise = SameUser(peer) && got == ssize_t(sizeof kRaise - 1) &&
                       std::memcmp(request, kRaise, sizeof kRaise - 1) == 0;
    close(peer);
    if (raise && OnRaise) OnRaise();
  }
}

}  // namespace saver
