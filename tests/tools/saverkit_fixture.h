#pragma once
// Running saverkit as a user does, for the tests of its commands: the exit status and what it
// printed, in a temporary folder of the test's own.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "package/test_support.h"
#include "support/colour_near.h"

namespace saver::test {

inline const std::filesystem::path kSaverkit = std::filesystem::path(SAVER_SAVERKIT);
inline const std::filesystem::path kExampleDir = std::filesystem::path(SAVER_TEST_DATA_DIR) / "package" / "example";

struct TRun {
  int Status = -1;
  std::string Out;
  std::string Err;
};

inline std::string Quote(const std::string& arg) {
  std::string quoted = "'";
  for (char c : arg) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

class Saverkit : public ::testing::Test {
 protected:
  TRun Run(const std::vector<std::string>& args) {
    std::string command = Quote(kSaverkit.string());
    if (!Env.empty()) {
      std::string prefix = "env";
      for (const auto& [name, value] : Env) prefix += " " + Quote(name + "=" + value);
      command = prefix + " " + command;
    }
    for (const std::string& arg : args) command += " " + Quote(arg);
    const std::string out = (FDir / "stdout").string(), err = (FDir / "stderr").string();
    command += " >" + Quote(out) + " 2>" + Quote(err) + " </dev/null";
    const int status = std::system(command.c_str());
    TRun run;
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.Out = ReadFile(out);
    run.Err = ReadFile(err);
    return run;
  }
  std::string Path(const std::string& name) const { return (FDir / name).string(); }
  // A player of the worked example's size, so the package starts at 1,192,960.
  std::string Player() {
    if (!std::filesystem::exists(FDir / "player")) WriteFile(FDir / "player", RandomBytes(1192960, 9));
    return Path("player");
  }
  std::string BuildExample() {
    const TRun run = Run({"build", (kExampleDir / "manifest.toml").string(), "-o", Path("example.scr"), "--player", Player()});
    EXPECT_EQ(run.Status, 0) << run.Err;
    return Path("example.scr");
  }

  TTempFolder FDir;
  // Variables set for saverkit's runs.
  std::vector<std::pair<std::string, std::string>> Env;
};

}  // namespace saver::test
