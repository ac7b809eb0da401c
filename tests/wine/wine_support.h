#pragma once
// Windows programs under Wine, for the tests of the Windows saver, set up the way a user's PC
// is: one fresh Wine prefix and one private Xvfb for the whole test program (making a prefix
// takes seconds), every Windows program run as an ordinary user (a Unix account of the tests'
// own when the tests run as root), a Windows folder and system folder that user cannot write,
// and a user profile (and with it TEMP and the application data) whose name is not ASCII.
#include <sys/types.h>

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
  // The Windows user's name, and with it the profile folder C:\users\<name>.
  static constexpr char kUserName[] = "Jos\xc3\xa9";
  // The session, made on first use: a new prefix in a folder of its own on a new Xvfb.
  static TWineSession& Get();
  ~TWineSession();
  TWineSession(const TWineSession&) = delete;
  TWineSession& operator=(const TWineSession&) = delete;

  // Why the session cannot run Windows programs as an ordinary user (empty when it can): tests
  // skip with it.
  const std::string& SkipReason() const { return FSkipReason; }

  const TXvfb& X() const { return *FX; }
  const std::filesystem::path& Prefix() const { return FPrefix; }
  // DISPLAY, WINEPREFIX, the user's HOME and name, and the quiet settings of every Wine process
  // of the session.
  TEnvironment Env() const;
  // The prefix's temporary folder (%TEMP%): the saver's work folder.
  std::filesystem::path TempFolder() const;
  // The user's application data (%APPDATA%).
  std::filesystem::path AppDataFolder() const;
  // The prefix's Windows folder and its system folder, which the user cannot write.
  std::filesystem::path WindowsFolder() const { return FPrefix / "drive_c" / "windows"; }
  std::filesystem::path SystemFolder() const { return WindowsFolder() / "system32"; }

  // While one lives, the user may write the system folder, as an administrator may: for what only
  // an administrator does (installing a control).
  class TAsAdministrator {
   public:
    explicit TAsAdministrator(const TWineSession& session);
    ~TAsAdministrator();
    TAsAdministrator(const TAsAdministrator&) = delete;
    TAsAdministrator& operator=(const TAsAdministrator&) = delete;

   private:
    const TWineSession& FSession;
  };

  // Lets the session's user read a folder of the tests and everything in it.
  void Share(const std::filesystem::path& folder) const;
  // Makes a file or folder (and everything in it) the session's user's own, as if the user had
  // made it.
  void GiveToUser(const std::filesystem::path& path) const;
  // Copies `file` into drive C as <folder>\<name> (UTF-8 names, made as the system's user
  // would); the Windows path of the copy. A file already there is replaced, not written over: a
  // program still running from it keeps it as it was.
  std::string PutOnDriveC(const std::filesystem::path& file, const std::string& folder, const std::string& name) const;

  // Starts a Windows program (or a Wine tool such as "reg") with its arguments, as the session's
  // user; Linux paths work as arguments (Wine maps / to the drive Z:). Output goes to `output`
  // when given; `extra` changes the session's environment for this program alone.
  TChild Start(const std::vector<std::string>& args, const std::filesystem::path& output = {},
               const TEnvironment& extra = {}) const;
  // Runs it to its end: the exit status, or nothing after `timeout`. Output, standard error
  // included, goes to `output` when given.
  std::optional<int> Run(const std::vector<std::string>& args, std::string* output = nullptr,
                         std::chrono::milliseconds timeout = std::chrono::seconds(60)) const;
  // Starts a Linux program as the session's user (a sound server of the user's own, say), with
  // the test's environment changed by `env`.
  TChild StartLinuxProgram(const std::vector<std::string>& argv, const TEnvironment& env) const {
    return StartAsUser(argv, env, {});
  }
  // Waits until no Wine process of the session is left.
  void WaitForIdle() const;
  // The X window of the session's top-level window of exactly this title, once there is one.
  std::optional<uint64_t> FindWindowTitled(const std::string& title, std::chrono::milliseconds timeout) const;

 private:
  TWineSession();
  // A program of the session (wine, wineserver), run as its user.
  TChild StartAsUser(const std::vector<std::string>& argv, const TEnvironment& env,
                     const std::filesystem::path& output) const;

  std::optional<TXvfb> FX;
  e2e::TTempFolder FFolder;
  std::filesystem::path FPrefix;
  std::filesystem::path FHome;
  std::string FSkipReason;
  // The ordinary user's account when the tests run as root.
  std::optional<uid_t> FUid;
  std::optional<gid_t> FGid;
};

}  // namespace saver::wine
