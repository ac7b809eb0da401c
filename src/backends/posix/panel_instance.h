#pragma once
// One configuration panel per saver and settings file: two panels of one saver would each write
// its settings when closed, the last one silently winning. The first panel's process holds an
// abstract socket named after the saver's key; a second start finds it taken, asks its holder to
// bring the panel to the front and ends. The socket goes with its process, so nothing is left
// behind, and only a process of the same user is listened to or believed.
#include <functional>
#include <string>

namespace saver {

class TPanelInstance {
 public:
  TPanelInstance() = default;
  ~TPanelInstance();
  TPanelInstance(const TPanelInstance&) = delete;
  TPanelInstance& operator=(const TPanelInstance&) = delete;

  // Claims `key` for this process. True when the panel is this process's to show (also when the
  // claim cannot be made at all: one panel too many is better than none); false when a process of
  // this user holds it, which has been asked to come to the front.
  bool Claim(const std::string& key);
  // The descriptor to watch while the claim is held; -1 when none.
  int Descriptor() const { return FSocket; }
  // Answers the requests waiting on the descriptor: OnRaise runs once for each from this user.
  void Serve();
  std::function<void()> OnRaise;

 private:
  int FSocket = -1;
};

}  // namespace saver
