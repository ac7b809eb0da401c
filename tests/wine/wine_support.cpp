#include "wine_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace saver::wine {

std::filesystem::path WindowsBin() { return std::filesystem::path(SAVER_WINDOWS_BIN_DIR); }

TWineSession& TWineSession::Get() {
  static TWineSession session;
  return session;
}

TWineSession::TWineSession() : FPrefix(FFolder.Path() / "prefix") {
  FX.emplace(kScreenW, kScreenH);
  // A new prefix: no settings, no work files and no registry values of an earlier run.
  const auto boot = Run({"wineboot", "-i"}, nullptr, std::chrono::minutes(3));
  if (!boot || *boot != 0) ADD_FAILURE() << "wineboot could not make a prefix";
  // Without a window manager, Wine's own management of windows makes dialogs slow to close.
  Run({"reg", "add", "HKCU\\Software\\Wine\\X11 Driver", "/v", "Managed", "/d", "N", "/f"});
  WaitForIdle();
}

TWineSession::~TWineSession() {
  e2e::RunProgram({"wineserver", "-k"}, Env());
}

TEnvironment TWineSession::Env() const {
  TEnvironment env = FX->Env();
  env["WINEPREFIX"] = FPrefix.string();
  env["WINEDEBUG"] = "-all";
  // No Mono or Gecko installers, and no sound server: the tests need neither.
  env["WINEDLLOVERRIDES"] = "mscoree,mshtml=;winealsa.drv,winepulse.drv=d";
  return env;
}

std::filesystem::path TWineSession::TempFolder() const {
  std::error_code error;
  for (const auto& user : std::filesystem::directory_iterator(FPrefix / "drive_c" / "users", error)) {
    const std::filesystem::path temp = user.path() / "AppData" / "Local" / "Temp";
    if (user.path().filename() != "Public" && std::filesystem::is_directory(temp)) return temp;
    if (user.path().filename() != "Public" && std::filesystem::is_directory(user.path() / "Temp"))
      return user.path() / "Temp";
  }
  return {};
}

TChild TWineSession::Start(const std::vector<std::string>& args, const std::filesystem::path& output,
                           const TEnvironment& extra) const {
  std::vector<std::string> argv{"wine"};
  argv.insert(argv.end(), args.begin(), args.end());
  TEnvironment env = Env();
  for (const auto& [name, value] : extra) env[name] = value;
  return TChild(argv, env, false, output);
}

std::optional<int> TWineSession::Run(const std::vector<std::string>& args, std::string* output,
                                     std::chrono::milliseconds timeout) const {
  const std::filesystem::path file = FFolder.Path() / "output.txt";
  TChild child = Start(args, output ? file : std::filesystem::path());
  std::optional<int> status = child.WaitFor(timeout);
  if (output) {
    std::ifstream in(file, std::ios::binary);
    output->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return status;
}

void TWineSession::WaitForIdle() const { e2e::RunProgram({"wineserver", "-w"}, Env()); }

std::optional<uint64_t> TWineSession::FindWindowTitled(const std::string& title,
                                                       std::chrono::milliseconds timeout) const {
  const std::filesystem::path file = FFolder.Path() / "windows.txt";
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
