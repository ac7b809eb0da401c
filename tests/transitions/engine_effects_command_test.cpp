// `saverkit effects` as a user runs it: files, trace lines and errors.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "backends/codecs/png_file.h"
#include "draw/bitmap32.h"
#include "support/temp_folder.h"
#include "transitions/trans_trace.h"

namespace saver {
namespace {

namespace fs = std::filesystem;

// Runs the saverkit program as a child process and judges it by what it leaves behind: exit
// status, PNG frames, JSON trace lines, printed text and the contact sheet. The fixture gives each
// test a temporary folder, which holds the pictures passed in, the output folders and the captured
// stdout and stderr. A test first writes its input, then calls Run, and only then reads files back
// through Lines, LoadPng or a stream. Each Run overwrites the captured output, so it must be read
// before the next one.
struct EffectsCommand : ::testing::Test {
  fs::path program = fs::path(SAVER_SAVERKIT);
  testing::TTempFolder folder{"effects-command-"};
  fs::path dir = folder.Path();
  // The exit status of saverkit with `args`.
  int Run(const std::string& args) {
    // The line goes through the shell, so quotes inside args keep an effect name with spaces
    // together as one argument.
    const std::string command = program.string() + " effects " + args + " >" + (dir / "stdout").string() + " 2>" +
                                (dir / "stderr").string();
    const int status = std::system(command.c_str());
    // A status that isn't a normal exit becomes -1, which can't match the 0, 1 or 2 the tests
    // expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  static std::string StepName(int32_t step) {
    char name[32];
    // Step numbers are zero-padded to four digits, so step 16 gives step-0016.png.
    std::snprintf(name, sizeof name, "step-%04d.png", int(step));
    return name;
  }
  static std::vector<std::string> Lines(const fs::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    // A file that can't be opened yields an empty vector rather than an error, so callers that use
    // front() or back() must check for that first.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
};

TEST_F(EffectsCommand, WritesAFramePerStepTheFinalFrameAndTheTrace) {
  // Effect 0 is a plain copy: only the final line, only the final frame.
  ASSERT_EQ(Run("--effect 0 --size 8x6 --steps 4 --out " + (dir / "zero").string() + " --trace " +
                (dir / "zero.jsonl").string()),
            0);
  EXPECT_EQ(Lines(dir / "zero.jsonl"),
            std::vector<std::string>{R"({"step": "final", "op": "new", "src": [0, 0, 8, 6], "dst": [0, 0, 8, 6]})"});
  EXPECT_FALSE(fs::exists(dir / "zero" / "step-0001.png"));
  // With no --from or --to, the final frame must equal the generated test picture of variant 1.
  EXPECT_EQ(LoadPng((dir / "zero" / "final.png").string()), TestPicture(8, 6, 1));

  // Given pictures, every step's frame, and the last frame of a trace ends with the final copy.
  TBitmap32 from(12, 10), to(12, 10);
  // Two different flat colours, so the final comparison with `to` can't pass on the old picture.
  from.Clear(Color32(10, 20, 30));
  to.Clear(Color32(200, 100, 50));
  SavePng(from, (dir / "a.png").string());
  SavePng(to, (dir / "b.png").string());
  ASSERT_EQ(Run("--effect 23 --size 12x10 --steps 3 --from " + (dir / "a.png").string() + " --to " +
                (dir / "b.png").string() + " --out " + (dir / "sweep").string() + " --trace " +
                (dir / "sweep.jsonl").string()),
            0);
  const auto lines = Lines(dir / "sweep.jsonl");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), R"({"step": "final", "op": "new", "src": [0, 0, 12, 10], "dst": [0, 0, 12, 10]})");
  // rfind with position 0 can match only at the start, so this is a prefix test that leaves the
  // operation open.
  EXPECT_EQ(lines.front().rfind(R"({"step": 1, "op": )", 0), 0u) << lines.front();
  EXPECT_TRUE(fs::exists(dir / "sweep" / "step-0001.png"));
  EXPECT_TRUE(fs::exists(dir / "sweep" / "step-0003.png"));
  EXPECT_FALSE(fs::exists(dir / "sweep" / "step-0004.png"));
  EXPECT_EQ(LoadPng((dir / "sweep" / "final.png").string()), to);

  // --frames none: the final frame and the trace only.
  ASSERT_EQ(Run("--effect 23 --size 12x10 --steps 3 --frames none --out " + (dir / "none").string() +
                " --trace " + (dir / "none.jsonl").string()),
            0);
  EXPECT_FALSE(fs::exists(dir / "none" / "step-0001.png"));
  EXPECT_TRUE(fs::exists(dir / "none" / "final.png"));
}

TEST_F(EffectsCommand, RejectsBadArguments) {
  struct Case {
    const char* name;
    std::string args;
    int status;
  };
  TBitmap32 small(5, 5);
  // At 5x5 this is a readable picture that doesn't fit the 8x6 asked for below. That mismatch
  // exits with 1, while the faults in the arguments themselves exit with 2.
  SavePng(small, (dir / "small.png").string());
  const std::string out = " --out " + (dir / "out").string();
  const std::vector<Case> cases = {
      {"no output folder", "--effect 1 --size 8x6 --steps 4", 2},
      {"size not WxH", "--effect 1 --size 8 --steps 4" + out, 2},
      {"zero size", "--effect 1 --size 0x6 --steps 4" + out, 2},
      {"unknown option", "--effect 1 --size 8x6 --steps 4 --sped 3" + out, 2},
      {"speed above 10", "--effect 1 --size 8x6 --speed 11" + out, 2},
      {"speed 0", "--effect 1 --size 8x6 --speed 0" + out, 2},
      {"unknown name", "--effect 'No Such Effect' --size 8x6" + out, 2},
      {"from without to", "--effect 1 --size 8x6 --steps 4 --from " + (dir / "small.png").string() + out, 2},
      {"pictures of another size",
       "--effect 1 --size 8x6 --steps 4 --from " + (dir / "small.png").string() + " --to " +
           (dir / "small.png").string() + out,
       1},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.args), c.status) << c.name;
}

// Without --steps an effect takes as many steps as the saver would at the speed given; an effect
// may be named, and its name is printed.
TEST_F(EffectsCommand, NamedEffectsPlayAtTheSaversSpeed) {
  struct Case {
    std::string args;
    int32_t steps;  // StepCountFor(speed, width): width / speed, a multiple of 4
  };
  // The second case gives no --speed and expects 40 steps from 160 pixels, which is the count for
  // speed 4.
  for (const Case& c : {Case{"--effect 'unfolding iris' --size 160x120 --speed 10", 16},
                        Case{"--effect 34 --size 160x120", 40}}) {
    SCOPED_TRACE(c.args);
    const fs::path out = dir / "named";
    // Both cases share this folder, so frames left by the previous one must go before the
    // existence checks mean anything.
    fs::remove_all(out);
    ASSERT_EQ(Run(c.args + " --out " + out.string()), 0);
    std::ifstream said(dir / "stdout");
    std::string line;
    std::getline(said, line);
    EXPECT_EQ(line.rfind("effect 34 (Unfolding Iris): ", 0), 0u) << line;
    EXPECT_TRUE(fs::exists(out / StepName(c.steps)));
    // One step beyond the count is left open: for 16, step-0016.png must exist and step-0018.png
    // must not, while step-0017.png isn't checked.
    EXPECT_FALSE(fs::exists(out / StepName(c.steps + 2)));
  }
}

TEST_F(EffectsCommand, AllEffectsFinishAtTinySizesWithAContactSheet) {
  for (const char* size : {"1x1", "3x7", "7x3"}) {
    const fs::path out = dir / size;
    ASSERT_EQ(Run(std::string("--effect all --size ") + size + " --steps 4 --out " + out.string()), 0) << size;
    EXPECT_TRUE(fs::exists(out / "001" / "final.png"));
    EXPECT_TRUE(fs::exists(out / "120" / "animation.png"));
    std::ifstream sheet(out / "index.html");
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string html((std::istreambuf_iterator<char>(sheet)), std::istreambuf_iterator<char>());
    EXPECT_NE(html.find("120/animation.png"), std::string::npos);
    // The name holds a plain ampersand in the effect table, so finding &amp; shows that names are
    // escaped for HTML.
    EXPECT_NE(html.find("Sliding Columns From Up &amp; Bottom"), std::string::npos);
  }
}

}  // namespace
}  // namespace saver
