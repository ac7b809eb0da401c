#include "wine_support.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

namespace saver::wine {
namespace {

namespace fs = std::filesystem;

// The Unix account of the tests' Windows user when the tests run as root.
constexpr char kAccount[] = "lumivane-wine";

void ChangeOwner(const fs::path& path, uid_t uid, gid_t gid) {
  if (chown(path.c_str(), uid, gid) != 0) throw std::runtime_error("cannot give " + path.string() + " to the test user");
}

}  // namespace

fs::path WindowsBin() { return fs::path(SAVER_WINDOWS_BIN_DIR); }

TWineSession& TWineSession::Get() {
  static TWineSession session;
  return session;
}

TWineSession::TWineSession() : FPrefix(FFolder.Path() / "prefix"), FHome(FFolder.Path() / "home") {
  FX.emplace(kScreenW, kScreenH);
  fs::create_directories(FHome);
  Share(FFolder.Path());
  if (geteuid() == 0) {
    // Root may write everywhere, which hides every fault of a program that writes where an
    // ordinary user may not: the Windows programs run as an account of the tests' own.
    if (!getpwnam(kAccount))
      e2e::RunProgram({"useradd", "--system", "--user-group", "--no-create-home", "--home-dir", "/nonexistent",
                       "--shell", "/usr/sbin/nologin", kAccount});
    const passwd* account = getpwnam(kAccount);
    if (!account) {
      FSkipReason = std::string("no ordinary user to run Wine as: the account ") + kAccount +
                    " is missing and useradd could not make it";
      return;
    }
    FUid = account->pw_uid;
    FGid = account->pw_gid;
    ChangeOwner(FFolder.Path(), *FUid, *FGid);
    ChangeOwner(FHome, *FUid, *FGid);
  }
  // A new prefix: no settings, no work files and no registry values of an earlier run.
  const auto boot = Run({"wineboot", "-i"}, nullptr, std::chrono::minutes(3));
  if (!boot || *boot != 0) {
    FSkipReason = "wineboot could not make a prefix";
    ADD_FAILURE() << FSkipReason;
    return;
  }
  // Without a window manager, Wine's own management of windows makes dialogs slow to close.
  Run({"reg", "add", "HKCU\\Software\\Wine\\X11 Driver", "/v", "Managed", "/d", "N", "/f"});
  WaitForIdle();
  // The Windows folder and the system folder as an ordinary user meets them: read-only.
  for (const fs::path& folder : {WindowsFolder(), SystemFolder()})
    fs::permissions(folder, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
  if (TempFolder().empty()) FSkipReason = "the prefix has no temporary folder for the user";
}

TWineSession::~TWineSession() {
  StartAsUser({"wineserver", "-k"}, Env(), {}).WaitFor(std::chrono::seconds(30));
  // Writable again, so the folder can go with everything in it.
  std::error_code ignored;
  for (const fs::path& folder : {WindowsFolder(), SystemFolder()})
    fs::permissions(folder, fs::perms::owner_write, fs::perm_options::add, ignored);
}

TWineSession::TAsAdministrator::TAsAdministrator(const TWineSession& session) : FSession(session) {
  fs::permissions(FSession.SystemFolder(), fs::perms::owner_write, fs::perm_options::add);
}

TWineSession::TAsAdministrator::~TAsAdministrator() {
  std::error_code ignored;
  fs::permissions(FSession.SystemFolder(), fs::perms::owner_write, fs::perm_options::remove, ignored);
}

TEnvironment TWineSession::Env() const {
  TEnvironment env = FX->Env();
  env["WINEPREFIX"] = FPrefix.string();
  env["HOME"] = FHome.string();
  // Wine names the Windows user (and the profile folder) after USER.
  env["USER"] = kUserName;
  env["LOGNAME"] = kUserName;
  // Command lines and file names reach Wine in UTF-8.
  env["LANG"] = "C.UTF-8";
  env["LC_ALL"] = "";
  // Folders of the tests' own account that the user cannot enter.
  env["XDG_RUNTIME_DIR"] = "";
  env["XAUTHORITY"] = "";
  env["WINEDEBUG"] = "-all";
  // No Mono or Gecko installers, and no sound server: the tests need neither.
  env["WINEDLLOVERRIDES"] = "mscoree,mshtml=;winealsa.drv,winepulse.drv=d";
  return env;
}

fs::path TWineSession::TempFolder() const {
  const fs::path profile = FPrefix / "drive_c" / "users" / kUserName;
  for (const fs::path& temp : {profile / "Temp", profile / "AppData" / "Local" / "Temp"})
    if (fs::is_directory(temp)) return temp;
  return {};
}

fs::path TWineSession::AppDataFolder() const {
  return FPrefix / "drive_c" / "users" / kUserName / "AppData" / "Roaming";
}

void TWineSession::Share(const fs::path& folder) const {
  const auto readable = [](const fs::path& path, bool enterable) {
    fs::perms add = fs::perms::group_read | fs::perms::others_read;
    if (enterable) add |= fs::perms::group_exec | fs::perms::others_exec;
    fs::permissions(path, add, fs::perm_options::add);
  };
  readable(folder, true);
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
    if (!entry.is_symlink()) readable(entry.path(), entry.is_directory());
}

void TWineSession::GiveToUser(const fs::path& path) const {
  if (!FUid) return;
  ChangeOwner(path, *FUid, *FGid);
  if (fs::is_directory(path))
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(path))
      ChangeOwner(entry.path(), *FUid, *FGid);
}

std::string TWineSession::PutOnDriveC(const fs::path& file, const std::string& folder, const std::string& name) const {
  const fs::path target = FPrefix / "drive_c" / folder;
  fs::create_directories(target);
  // A new file takes the old one's name: written over in place, the old file would be cut short
  // first, and Linux then drops the pages a program still running from it has changed in its
  // mapped image (its variables go back to the file's values). No Windows PC lets a running
  // program's file be written at all; a replaced one stays the running program's own.
  const fs::path fresh = target / ("." + name + ".new");
  fs::copy_file(file, fresh, fs::copy_options::overwrite_existing);
  fs::rename(fresh, target / name);
  return "C:\\" + folder + "\\" + name;
}

TChild TWineSession::StartAsUser(const std::vector<std::string>& argv, const TEnvironment& env,
                                 const fs::path& output) const {
  std::vector<std::string> command;
  if (FUid) {
    command = {"setpriv", "--reuid=" + std::to_string(*FUid), "--regid=" + std::to_string(*FGid), "--clear-groups",
               "--"};
  }
  command.insert(command.end(), argv.begin(), argv.end());
  return TChild(command, env, false, output);
}

TChild TWineSession::Start(const std::vector<std::string>& args, const fs::path& output,
                           const TEnvironment& extra) const {
  std::vector<std::string> argv{"wine"};
  argv.insert(argv.end(), args.begin(), args.end());
  TEnvironment env = Env();
  for (const auto& [name, value] : extra) env[name] = value;
  return StartAsUser(argv, env, output);
}

std::optional<int> TWineSession::Run(const std::vector<std::string>& args, std::string* output,
                                     std::chrono::milliseconds timeout) const {
  const fs::path file = FFolder.Path() / "output.txt";
  TChild child = Start(args, output ? file : fs::path());
  std::optional<int> status = child.WaitFor(timeout);
  if (output) {
    std::ifstream in(file, std::ios::binary);
    output->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return status;
}

void TWineSession::WaitForIdle() const { StartAsUser({"wineserver", "-w"}, Env(), {}).WaitFor(std::chrono::minutes(5)); }

std::optional<uint64_t> TWineSession::FindWindowTitled(const std::string& title,
                                                       std::chrono::milliseconds timeout) const {
  const fs::path file = FFolder.Path() / "windows.txt";
  std::optional<uint64_t> found;
  e2e::PollUntil(timeout, [&] {
    // xdotool takes a pattern: the title is matched whole, its special characters as they are.
    std::string pattern = "^";
    for (char c : title) {
      if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) pattern += '\\';
      pattern += c;
    }
    pattern += "$";
    TChild search({"xdotool", "search", "--name", pattern}, FX->Env(), false, file);
    if (search.WaitFor(std::chrono::seconds(10)) != 0) return false;
    std::ifstream in(file);
    uint64_t window = 0;
    if (!(in >> window)) return false;
    found = window;
    return true;
  });
  return found;
}

}  // namespace saver::wine
