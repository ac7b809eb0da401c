#pragma once
// A client of the benchmark's own that watches what reaches the X server: every drawing request
// that changes the screen (a present of the saver) is one damage report of the root window,
// whatever window it went to. Kept apart from the benchmark code, as Xlib's macros are.
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

namespace saver::bench {

class TDamageCounter {
 public:
  // Null when there is no display or it lacks the DAMAGE extension.
  static std::unique_ptr<TDamageCounter> Open();
  ~TDamageCounter();
  TDamageCounter(const TDamageCounter&) = delete;
  TDamageCounter& operator=(const TDamageCounter&) = delete;

  // Drawing requests that reached the screen since the counter opened.
  uint64_t Requests() const { return FRequests.load(); }
  // Pixels they covered, in frames of the screen's size.
  double Frames() const { return double(FPixels.load()) / (double(FWidth) * double(FHeight)); }
  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }

 private:
  TDamageCounter() = default;
  void Watch();
  void* FDisplay = nullptr;
  int FEventBase = 0;
  int32_t FWidth = 0, FHeight = 0;
  std::atomic<bool> FStop{false};
  std::atomic<uint64_t> FRequests{0};
  std::atomic<uint64_t> FPixels{0};
  std::thread FWatcher;
};

}  // namespace saver::bench
