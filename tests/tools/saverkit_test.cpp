// The saverkit program as a user runs it: its exit status, what it prints, what it writes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include "package/manifest.h"
#include "package/package_reader.h"
#include "package/package_writer.h"
#include "package/test_support.h"

namespace saver {
namespace {

using test::AddInput;
using test::BuildTestSaver;
using test::RandomBytes;
using test::ReadFile;
using test::TTempFolder;
using test::WriteFile;

const std::filesystem::path kSaverkit = std::filesystem::path(SAVER_SAVERKIT);
const std::filesystem::path kExampleDir = std::filesystem::path(SAVER_TEST_DATA_DIR) / "package" / "example";

struct TRun {
  int Status = -1;
  std::string Out;
  std::string Err;
};

std::string Quote(const std::string& arg) {
  std::string quoted = "'";
  for (char c : arg) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

class Saverkit : public ::testing::Test {
 protected:
  TRun Run(const std::vector<std::string>& args) {
    std::string command = Quote(kSaverkit.string());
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
};

// Code points of a UTF-8 text, decoded here independently of the program.
std::vector<uint32_t> CodePoints(const std::string& utf8) {
  std::vector<uint32_t> points;
  for (size_t i = 0; i < utf8.size();) {
    const auto b = uint8_t(utf8[i]);
    if (b < 0x80) {
      points.push_back(b);
      i += 1;
    } else {
      EXPECT_EQ(b & 0xE0, 0xC0) << "only code points below U+0800 expected";
      points.push_back(uint32_t(b & 0x1F) << 6 | (uint8_t(utf8[i + 1]) & 0x3F));
      i += 2;
    }
  }
  return points;
}

std::vector<uint32_t> ByteValues(const std::string& bytes) {
  std::vector<uint32_t> values;
  for (char c : bytes) values.push_back(uint8_t(c));
  return values;
}

TEST_F(Saverkit, BadUsageExitsWithStatusTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"frobnicate"},
      {"build"},
      {"build", "m.toml"},
      {"build", "m.toml", "-o"},
      {"build", "m.toml", "-o", "out", "extra"},
      {"build", "m.toml", "-o", "out", "--fast"},
      {"inspect"},
      {"inspect", "a", "b"},
      {"inspect", "--xml", "a"},
      {"extract", "only-one"},
      {"extract", "a", "b", "c"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(::testing::PrintToString(args));
    const TRun run = Run(args);
    EXPECT_EQ(run.Status, 2);
    EXPECT_NE(run.Err.find("usage: saverkit"), std::string::npos) << run.Err;
    EXPECT_EQ(run.Out, "");
  }
}

TEST_F(Saverkit, HelpListsTheCommands) {
  const TRun run = Run({"--help"});
  EXPECT_EQ(run.Status, 0);
  for (const char* command : {"build", "inspect", "extract"}) EXPECT_NE(run.Out.find(command), std::string::npos);
  const TRun build = Run({"build", "--help"});
  EXPECT_EQ(build.Status, 0);
  EXPECT_NE(build.Out.find("usage: saverkit build MANIFEST.toml -o OUT [--player PATH]"), std::string::npos);
}

TEST_F(Saverkit, BuildErrorsNameTheManifestLineAndWriteNothing) {
  WriteFile(FDir / "a.jpg", "jpeg");
  struct TCase {
    std::string Manifest;
    std::string Says;
  };
  const TCase cases[] = {
      {"[fixed]\nSeconds = 5\nColour = 3\n", ":3: unknown key \"Colour\""},
      {"\n[[pictures]]\nfile = \"a.jpg\"\nPackedSize = 3\n", ":4: \"PackedSize\" is computed"},
      {"[[pictures]]\nfile = \"a.jpg\"\n[[pictures]]\nfile = \"gone.jpg\"\n", ":4: cannot read"},
      {"strings = [\"\xE2\x82\xAB\"]\n", ":1: string 0: U+20AB has no Windows-1252 byte"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Manifest);
    WriteFile(FDir / "manifest.toml", c.Manifest);
    const TRun run = Run({"build", Path("manifest.toml"), "-o", Path("out.scr"), "--player", Player()});
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Err.find("manifest.toml" + c.Says), std::string::npos) << run.Err;
    EXPECT_FALSE(std::filesystem::exists(FDir / "out.scr"));
  }
  const TRun missing = Run({"build", Path("nothing.toml"), "-o", Path("out.scr"), "--player", Player()});
  EXPECT_EQ(missing.Status, 1);
  EXPECT_NE(missing.Err.find("nothing.toml"), std::string::npos);
}

TEST_F(Saverkit, InspectJsonUsesTheFieldNames) {
  const std::string saver = BuildExample();
  EXPECT_NE(std::filesystem::status(saver).permissions() & std::filesystem::perms::owner_exec,
            std::filesystem::perms::none);
  const TRun run = Run({"inspect", saver, "--json"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  const nlohmann::ordered_json json = nlohmann::ordered_json::parse(run.Out);

  std::vector<std::string> top;
  for (const auto& [key, value] : json.items()) top.push_back(key);
  EXPECT_EQ(top, (std::vector<std::string>{"fixed", "strings", "pictures", "masks", "sounds", "music"}));
  std::vector<std::string> fixedKeys, expectedFixed;
  for (const auto& [key, value] : json["fixed"].items()) fixedKeys.push_back(key);
  for (const auto& field : FixedSizeInfoFields()) expectedFixed.emplace_back(field.Name);
  EXPECT_EQ(fixedKeys, expectedFixed);
  std::vector<std::string> pictureKeys, expectedPicture;
  for (const auto& [key, value] : json["pictures"][0].items()) pictureKeys.push_back(key);
  for (const auto& field : PictureEntryFields()) expectedPicture.emplace_back(field.Name);
  EXPECT_EQ(pictureKeys, expectedPicture);

  EXPECT_EQ(json["fixed"]["PackageSize"], std::filesystem::file_size(saver) - 1192960);
  EXPECT_EQ(json["fixed"]["PreviewSize"], 68150);
  EXPECT_EQ(json["fixed"]["PictureCount"], 15);
  EXPECT_EQ(json["fixed"]["StringsSize"], 101);
  EXPECT_EQ(json["fixed"]["LogoTransparentColor"], 0x1FFFFFFF);
  EXPECT_EQ(json["fixed"]["ExitMouseMove"], 1);
  EXPECT_EQ(json["fixed"]["Reserved"], 0);
  EXPECT_EQ(json["pictures"].size(), 15u);
  EXPECT_EQ(json["pictures"][0]["Offset"], 80750);
  EXPECT_EQ(json["pictures"][0]["Ext"], ".jpg");
  EXPECT_EQ(json["pictures"][0]["MaskIndex"], -1);
  EXPECT_EQ(json["strings"].size(), 18u);
  EXPECT_EQ(json["strings"][0], "My Screen Saver");
  EXPECT_TRUE(json["masks"].empty());
  EXPECT_TRUE(json["music"].empty());

  const TRun summary = Run({"inspect", saver});
  EXPECT_EQ(summary.Status, 0);
  EXPECT_NE(summary.Out.find("\"My Screen Saver\""), std::string::npos);
  EXPECT_NE(summary.Out.find("picture 14: \".jpg\""), std::string::npos);
}

TEST_F(Saverkit, InspectJsonKeepsEveryByte) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += char(b);
  TManifest m = DefaultManifest();
  m.Strings.Strings[3] = all;
  m.Pictures.push_back({AddInput(FDir, "p.jpg", "data"), DefaultPictureEntry()});
  m.Pictures[0].Entry.CaptionText = all.substr(128, 120);
  m.Pictures[0].Entry.EffectSelection = std::string("\x00\x01\x78\xFF", 4);
  m.Pictures[0].Entry.Ext = "\x81\xE9";
  m.Sounds.push_back({AddInput(FDir, "s.wav", "data"), TSCSoundEntry{0, 0, 0, "\x7F\x90\"\\"}});
  const std::filesystem::path saver = BuildTestSaver(FDir, m);

  const TRun run = Run({"inspect", saver.string(), "--json"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  const nlohmann::json json = nlohmann::json::parse(run.Out);
  EXPECT_EQ(CodePoints(json["strings"][3]), ByteValues(all));
  EXPECT_EQ(CodePoints(json["pictures"][0]["CaptionText"]), ByteValues(all.substr(128, 120)));
  EXPECT_EQ(CodePoints(json["pictures"][0]["EffectSelection"]), (std::vector<uint32_t>{0, 1, 0x78, 0xFF}));
  EXPECT_EQ(CodePoints(json["pictures"][0]["Ext"]), (std::vector<uint32_t>{0x81, 0xE9}));
  EXPECT_EQ(CodePoints(json["sounds"][0]["Ext"]), (std::vector<uint32_t>{0x7F, 0x90, '"', '\\'}));
}

TEST_F(Saverkit, InspectWithoutASoundPackageShowsThePackageMessage) {
  WriteFile(FDir / "plain", RandomBytes(5000, 3));
  const std::string saver = BuildExample();
  test::PatchFixed(saver, [](TSCFixedSizeInfo& f) { f.PictureCount = -1; });
  for (const std::string& file : {Path("plain"), saver, Path("missing")}) {
    SCOPED_TRACE(file);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"inspect", file}, {"inspect", file, "--json"}, {"extract", file, Path("x")}}) {
      const TRun run = Run(args);
      EXPECT_EQ(run.Status, 1);
      EXPECT_EQ(run.Out, "");
      EXPECT_EQ(run.Err.find(kPackageMessage), 0u) << run.Err;
    }
  }
  EXPECT_FALSE(std::filesystem::exists(FDir / "x"));
}

TEST_F(Saverkit, ExtractWritesEveryItemAndAManifestThatRebuildsThePackage) {
  const std::string saver = BuildExample();
  const TRun run = Run({"extract", saver, Path("items")});
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(ReadFile(FDir / "items" / "preview.bmp"), ReadFile(kExampleDir / "preview.bmp"));
  for (int i = 0; i < 15; ++i) {
    char extracted[32], original[32];
    std::snprintf(extracted, sizeof extracted, "picture-%03d.jpg", i);
    std::snprintf(original, sizeof original, "picture%02d.jpg", i + 1);
    EXPECT_EQ(ReadFile(FDir / "items" / extracted), ReadFile(kExampleDir / original)) << extracted;
  }
  // Built again onto the saver itself: its package is replaced by an identical one.
  const TRun rebuild = Run({"build", Path("items/manifest.toml"), "-o", Path("again.scr"), "--player", saver});
  ASSERT_EQ(rebuild.Status, 0) << rebuild.Err;
  EXPECT_EQ(ReadFile(FDir / "again.scr"), ReadFile(saver));
}

TEST_F(Saverkit, ExtractReportsItemsOutsideTheFile) {
  TManifest m = DefaultManifest();
  m.Pictures.push_back({AddInput(FDir, "a.jpg", RandomBytes(3000, 1)), DefaultPictureEntry()});
  m.Pictures.push_back({AddInput(FDir, "b.jpg", RandomBytes(3000, 2)), DefaultPictureEntry()});
  for (auto& picture : m.Pictures) picture.Entry.Ext = ".jpg";
  const std::filesystem::path saver = BuildTestSaver(FDir, m);
  // Picture 0 now claims more data than the file holds.
  TPackage p = ReadPackage(saver.string());
  p.Pictures[0].PackedSize = 0;
  p.Pictures[0].Size = 0x7FFFFFFF;
  std::string bytes = ReadFile(saver);
  const auto record = EncodePictureEntry(p.Pictures[0]);
  bytes.replace(size_t(p.BlockStart(TPackageBlock::Pictures)), record.size(), reinterpret_cast<const char*>(record.data()),
                record.size());
  WriteFile(saver, bytes);

  const TRun run = Run({"extract", saver.string(), Path("items")});
  EXPECT_EQ(run.Status, 1);
  EXPECT_NE(run.Err.find("picture 0 not extracted"), std::string::npos) << run.Err;
  EXPECT_FALSE(std::filesystem::exists(FDir / "items" / "picture-000.jpg"));
  EXPECT_EQ(ReadFile(FDir / "items" / "picture-001.jpg"), ReadFile(FDir / "b.jpg"));
  EXPECT_FALSE(std::filesystem::exists(FDir / "items" / "manifest.toml"));
  for (const auto& file : std::filesystem::directory_iterator(FDir / "items"))
    EXPECT_EQ(file.path().string().find(".partial"), std::string::npos) << file.path();
}

TEST_F(Saverkit, BuildShowsProgressOnLargeInputs) {
  WriteFile(FDir / "big.avi", std::string(20 << 20, 'v'));
  WriteFile(FDir / "manifest.toml", "[[pictures]]\nfile = \"big.avi\"\npacked = false\n");
  const TRun run = Run({"build", Path("manifest.toml"), "-o", Path("big.scr"), "--player", Player()});
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_NE(run.Err.find("100%"), std::string::npos) << run.Err;
  WriteFile(FDir / "small.toml", "[[pictures]]\nfile = \"manifest.toml\"\n");
  const TRun small = Run({"build", Path("small.toml"), "-o", Path("small.scr"), "--player", Player()});
  EXPECT_EQ(small.Err, "");
}

TEST_F(Saverkit, ThePlayerDefaultsToTheSaverBuiltBeside) {
  const std::filesystem::path player = std::filesystem::path(SAVER_PLAYER);
  WriteFile(FDir / "manifest.toml", "strings = [\"Default\"]\n");
  const TRun run = Run({"build", Path("manifest.toml"), "-o", Path("default.scr")});
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(ReadPackage(Path("default.scr")).Start, PlayerLength(player));
}

}  // namespace
}  // namespace saver
