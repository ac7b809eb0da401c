#pragma once
// Windows programs under Wine, for the tests of the Windows saver: one fresh Wine prefix and one
// private Xvfb for the whole test program (making a prefix takes seconds), Windows programs run
// in it, and the places of the Windows build.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace saver::wine {

using e2e::TChild;
using e2e::TEnvironment;
using e2e::TXvfb;

// The Windows build's programs (saver.scr, test_windows.exe and the test programs).
std::filesystem::path WindowsBin();

class TWineSession {
 public:
  static constexpr int32_t kScreenW = 1024, kScreenH = 768;
  // The session, made on first use: a new prefix in a folder of its own on a new Xvfb.
  static TWineSession& Get();
  ~TWineSession();
  TWineSession(const TWineSession&) = delete;
  TWineSession& operator=(const TWineSession&) = delete;

  const TXvfb& X() const { return *FX; }
  const std::filesystem::path& Prefix() const { return FPrefix; }
  // DISPLAY, WINEPREFIX and the quiet settings of every Wine process of the session.
  TEnvironment Env() const;
  // The prefix's temporary folder (%TEMP%): the saver's work folder.
  std::filesystem::path TempFolder() const;

  // Starts a Windows program (or a Wine tool such as "reg") with its arguments; Linux paths work
  // as arguments (Wine maps / to the drive Z:). Output goes to `output` when given; `extra`
  // changes the session's environment for this program alone.
  TChild Start(const std::vector<std::string>& args, const std::filesystem::path& output = {},
               const TEnvironment& extra = {}) const;
  // Runs it to its end: the exit status, or nothing after `timeout`. Output, standard error
  // included, goes to `output` when given.
  std::optional<int> Run(const std::vector<std::string>& args, std::string* output = nullptr,
                         std::chrono::milliseconds timeout = std::chrono::seconds(60)) const;
  // Waits until no Wine process of the session is left.
  void WaitForIdle() const;
  // The X window of the session's top-level window of exactly this title, once there is one.
  std::optional<uint64_t> FindWindowTitled(const std::string& title, std::chrono::milliseconds timeout) const;

 private:
  TWineSession();
  std::optional<TXvfb> FX;
  e2e::TTempFolder FFolder;
  std::filesystem::path FPrefix;
};

}  // namespace saver::wine
