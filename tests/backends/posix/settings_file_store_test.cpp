// The settings file: its text form, damaged files, crashes and other programs writing at once.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "backends/posix/settings_file_store.h"
#include "settings/settings.h"
#include "support/temp_folder.h"

namespace saver {
namespace {

using testing::TTempFolder;

// Binary mode keeps every byte, CR and NUL included, so results can be compared exactly. A file
// that cannot be opened gives an empty string.
std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteWholeFile(const std::filesystem::path& path, std::string_view text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), std::streamsize(text.size()));
}

// Members are built in the order declared, so the path is ready before the store takes it, and the
// store is destroyed before the folder it writes to. Building the store alone puts nothing on the
// disk.
class SettingsFileStoreTest : public ::testing::Test {
 protected:
  TTempFolder FFolder;
  std::filesystem::path FFile = FFolder.Path() / "lumivane" / "settings";
  TSettingsFileStore FStore{FFile};
};

TEST(SettingsFileFormat, IsReadableText) {
  TSettingsTree tree;
  tree.SetValue("\\Software\\Lumivane\\My Screen Saver", "Seconds", TSettingsValue::FromInteger(5));
  // The 13 bytes cover each way a character is written: 0x01, 0x02, 0x7F and the lone 0xFF become
  // \x escapes, quote, backslash and line characters get short escapes, and 0xC3 0xA9, a valid
  // UTF-8 pair, stays as it is. The length is given so that the count does not depend on a
  // terminator.
  tree.SetValue("\\Software\\Lumivane\\My Screen Saver", "Effect",
                TSettingsValue::FromText(std::string("\x01\x02 A\"\\\n\r\t\x7f\xff\xc3\xa9", 13)));
  tree.SetValue("\\Software\\Lumivane\\My Screen Saver", "Speed",
                TSettingsValue::FromInteger(-12));
  tree.CreateKey("\\Software\\Lumivane\\My Screen Saver\\PlayList");
  // Key lines have an escape of their own: the percent sign becomes %25 and the byte 0x01 becomes
  // %01, where a value would use \x01. This key is created last yet expected first, while values
  // keep the order in which they were set.
  tree.SetValue("\\Software\\Lumivane\\100%\x01", "x", TSettingsValue::FromText(""));

  std::string text = FormatSettingsText(tree);
  // The header ends at the first blank line. Adding 1 skips only the first of the two newlines, so
  // the body starts with the newline that precedes every key line.
  std::string body = text.substr(text.find("\n\n") + 1);
  EXPECT_EQ(body,
            "\n[Software\\Lumivane\\100%25%01]\n"
            "\"x\"=\"\"\n"
            "\n[Software\\Lumivane\\My Screen Saver]\n"
            "\"Seconds\"=dword:5\n"
            "\"Effect\"=\"\\x01\\x02 A\\\"\\\\\\n\\r\\t\\x7F\\xFF\xc3\xa9\"\n"
            "\"Speed\"=dword:-12\n"
            "\n[Software\\Lumivane\\My Screen Saver\\PlayList]\n");
  // Every line of the header is a comment.
  for (size_t start = 0; start < text.find("\n\n"); start = text.find('\n', start) + 1) {
    EXPECT_EQ(text[start], '#');
  }
}

TEST(SettingsFileFormat, RandomTreesRoundTrip) {
  // The fixed seed gives the same trees in every run, so a failure can be repeated.
  std::mt19937 random(20240611);
  auto randomBytes = [&](size_t maxLength) {
    // The remainder by maxLength + 1 gives lengths from 0 to maxLength, so empty names and texts
    // are tried too. The bytes may be backslashes, quotes, newlines or NUL; a backslash within a
    // path simply makes it deeper.
    std::string bytes(random() % (maxLength + 1), '\0');
    for (char& c : bytes) c = char(random() % 256);
    return bytes;
  };
  for (int round = 0; round < 50; ++round) {
    TSettingsTree tree;
    for (int k = 0; k < 5; ++k) {
      std::string path = randomBytes(8) + "\\" + randomBytes(8);
      tree.CreateKey(path);
      for (int v = 0; v < 4; ++v) {
        if (random() % 2) {
          // The cast keeps all 32 random bits, so negative numbers are covered as well as positive
          // ones.
          tree.SetValue(path, randomBytes(6), TSettingsValue::FromInteger(int32_t(random())));
        } else {
          tree.SetValue(path, randomBytes(6), TSettingsValue::FromText(randomBytes(40)));
        }
      }
    }
    TSettingsTree parsed;
    EXPECT_EQ(ParseSettingsText(FormatSettingsText(tree), parsed), 0u);
    EXPECT_TRUE(parsed == tree) << FormatSettingsText(tree);
  }
}

TEST(SettingsFileFormat, SkipsOnlyTheLinesItCannotUnderstand) {
  struct TCase {
    const char* Line;
    bool Understood;
  };
  // The two long numbers sit on the edges of a signed 32-bit integer: -2147483648 is the smallest
  // and is accepted, 2147483648 is one above the largest and is refused. A \x escape needs two hex
  // digits, so \x4 fails.
  const TCase cases[] = {
      {"\"A\"=dword:1", true},
      {"  \"A\" = dword:-2147483648  ", true},
      {"\"A\"=\"text\"\r", true},  // edited with CR LF line ends
      {"# comment", true},
      {"", true},
      {"A=1", false},
      {"\"A\"=dword:", false},
      {"\"A\"=dword:2147483648", false},
      {"\"A\"=dword:12x", false},
      {"\"A\"=\"open", false},
      {"\"A\"=\"bad \\q escape\"", false},
      {"\"A\"=\"\\x4\"", false},
      {"\"A\"=\"x\" trailing", false},
      {"\"A\"", false},
      {"garbage \x01\xff", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Line);
    TSettingsTree tree;
    // The line under test stands between a good key and a good value. If a broken line such as the
    // unclosed quote took the next one with it, "B" would be missing below.
    std::string text = std::string("[Key]\n") + c.Line + "\n\"B\"=dword:7\n";
    // The parser returns the number of lines it skipped; blank lines and comments are understood
    // and do not count.
    EXPECT_EQ(ParseSettingsText(text, tree), c.Understood ? 0u : 1u);
    ASSERT_NE(tree.FindValue("Key", "B"), nullptr);
    EXPECT_EQ(tree.FindValue("Key", "B")->Integer, 7);
  }
}

// A key path may be as deep and its names as long as the registry allows, no more: a saver's
// name is outside text, and all savers of a user share one file.
TEST(SettingsFileFormat, KeysBeyondTheRegistrysLimitsAreRefusedAndSkipped) {
  std::string deepest = "Software\\Lumivane";
  // The path starts with two names, so counting from 2 ends with exactly kMaxSettingsKeyDepth
  // names, the added ones each of the greatest length: the largest key that must still survive a
  // round trip.
  for (size_t depth = 2; depth < kMaxSettingsKeyDepth; ++depth)
    deepest += "\\" + std::string(kMaxSettingsKeyNameLength, 'a');
  TSettingsTree tree;
  tree.SetValue(deepest, "Seconds", TSettingsValue::FromInteger(5));
  const std::string text = FormatSettingsText(tree);
  TSettingsTree parsed;
  EXPECT_EQ(ParseSettingsText(text, parsed), 0u);
  EXPECT_TRUE(parsed == tree);
  EXPECT_THROW(tree.CreateKey(deepest + "\\a"), ESettingsStoreError);
  EXPECT_THROW(tree.SetValue("Software\\" + std::string(kMaxSettingsKeyNameLength + 1, 'n'), "A",
                             TSettingsValue::FromInteger(1)),
               ESettingsStoreError);
  // A refused key leaves nothing behind in the tree.
  EXPECT_FALSE(tree.KeyExists(deepest + "\\a"));

  // In a file, such a key goes with its values; the keys around it stay.
  TSettingsTree read;
  // Four lines are skipped: the key line that is one level too deep, the key line with a name of
  // 300 characters, and the one value under each.
  EXPECT_EQ(ParseSettingsText("[Good]\n\"A\"=dword:1\n[" + deepest + "\\a]\n\"A\"=dword:2\n[" +
                                  std::string(300, 'x') + "]\n\"A\"=dword:3\n[Good\\Sub]\n\"A\"=dword:4\n",
                              read),
            4u);
  EXPECT_EQ(read.FindValue("Good", "A")->Integer, 1);
  EXPECT_EQ(read.FindValue("Good\\Sub", "A")->Integer, 4);
  // Refusing the key that is too deep must not create its parent as a side effect, although the
  // parent alone would be within the limits.
  EXPECT_FALSE(read.KeyExists(deepest));
}

TEST(SettingsFileFormat, ValuesUnderABadKeyLineAreSkippedWithIt) {
  TSettingsTree tree;
  std::string text =
      "\"Early\"=dword:1\n"  // before any key
      "[Good]\n\"A\"=dword:1\n"
      "[Bad%zz]\n\"A\"=dword:2\n"
      "[Good\\Sub]\n\"A\"=dword:3\n";
  // Three lines are skipped: the value before any key, the key line whose %zz is not a hex escape,
  // and the value under that line. That last value must not fall to [Good], the key before it,
  // whose "A" stays 1.
  EXPECT_EQ(ParseSettingsText(text, tree), 3u);
  EXPECT_EQ(tree.FindValue("Good", "A")->Integer, 1);
  EXPECT_EQ(tree.FindValue("Good\\Sub", "A")->Integer, 3);
  // The early value is dropped, not stored under the root key.
  EXPECT_TRUE(tree.ValueNames("").empty());
}

TEST_F(SettingsFileStoreTest, CreatesItsFolderAndFile) {
  EXPECT_FALSE(std::filesystem::exists(FFile));
  FStore.OpenKey("\\K", true)->WriteInteger("A", 1);
  EXPECT_TRUE(std::filesystem::is_regular_file(FFile));
  EXPECT_NE(ReadWholeFile(FFile).find("\"A\"=dword:1"), std::string::npos);
  // After a good write neither helper file remains: .tmp belongs to a write in progress, and .bad
  // appears only when a damaged file is replaced.
  EXPECT_FALSE(std::filesystem::exists(FFile.string() + ".tmp"));
  EXPECT_FALSE(std::filesystem::exists(FFile.string() + ".bad"));
}

// A package whose saver name is a key path deeper than the registry allows ("Deep\a\a...", 16 KB)
// cannot have its settings written; the file, which every saver of the user reads at its start,
// stays as small as the others' settings make it.
TEST_F(SettingsFileStoreTest, ASaverNameDeeperThanTheRegistryAllowsIsRefusedAndCostsOtherSaversNothing) {
  // Four characters plus two for each level: 8190 levels bring the name to 16384 characters.
  std::string deep = "Deep";
  while (deep.size() < 16384) deep += "\\a";
  EXPECT_THROW(WriteSettings(FStore, deep, TSettings{}), ESettingsStoreError);
  // Reading is gentler than writing: a key that cannot exist simply yields the defaults passed in.
  EXPECT_EQ(ReadSettings(FStore, deep, TSettings{}).Seconds, TSettings{}.Seconds);
  TSettings mine;
  mine.Seconds = 9;
  WriteSettings(FStore, "Ordinary Saver", mine);
  EXPECT_LT(std::filesystem::file_size(FFile), 2000u);
  // A second store on the same file shows that the value came from the disk and not from the
  // memory of the first store.
  TSettingsFileStore other(FFile);
  EXPECT_EQ(ReadSettings(other, "Ordinary Saver", TSettings{}).Seconds, 9);
}

TEST_F(SettingsFileStoreTest, DamagedFileKeepsItsGoodLinesAndACopy) {
  std::string damaged =
      "[Software\\Lumivane\\S]\n"
      "\"Seconds\"=dword:9\n"
      "\"Stretch\"=dword:nine\n"
      "\"Effect\"=\"\\x01\\x02\"\n";
  WriteWholeFile(FFile, damaged);

  auto key = FStore.OpenKey("\\Software\\Lumivane\\S", false);
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->ReadInteger("Seconds"), 9);
  EXPECT_FALSE(key->ValueExists("Stretch"));
  EXPECT_EQ(key->ReadString("Effect"), "\x01\x02");
  EXPECT_EQ(ReadWholeFile(FFile), damaged);  // reading never rewrites

  // The first write is what saves the damaged original as .bad; until then the file is left alone,
  // as checked just above.
  key->WriteInteger("Mute", 1);
  EXPECT_EQ(ReadWholeFile(FFile.string() + ".bad"), damaged);
  TSettingsTree rewritten;
  EXPECT_EQ(ParseSettingsText(ReadWholeFile(FFile), rewritten), 0u);
  // The unreadable "Stretch" is gone from the new file, the good values keep their order, and the
  // new one comes last.
  EXPECT_EQ(rewritten.ValueNames("Software\\Lumivane\\S"),
            (std::vector<std::string>{"Seconds", "Effect", "Mute"}));
}

TEST_F(SettingsFileStoreTest, BinaryGarbageReadsAsEmptyAndIsReplacedOnWrite) {
  std::mt19937 random(7);
  std::string garbage(4096, '\0');
  for (char& c : garbage) c = char(random() % 256);
  WriteWholeFile(FFile, garbage);

  EXPECT_NO_THROW(FStore.KeyExists("\\K"));
  FStore.OpenKey("\\K", true)->WriteString("A", "a");
  EXPECT_EQ(ReadWholeFile(FFile.string() + ".bad"), garbage);
  TSettingsFileStore reopened(FFile);
  EXPECT_EQ(reopened.OpenKey("\\K", false)->ReadString("A"), "a");
}

TEST_F(SettingsFileStoreTest, AFileFarLargerThanSettingsIsDamagedUnreadAndMovedAsideOnWrite) {
  // Valid settings lines, but 5 MiB of them: no saver ever writes that much.
  std::string huge = "[Software\\Lumivane\\S]\n";
  // The index has no limit of its own; the loop ends when the text reaches 5u << 20, which is
  // 5242880 bytes.
  for (int i = 0; huge.size() < (5u << 20); ++i) huge += "\"V" + std::to_string(i) + "\"=dword:1\n";
  WriteWholeFile(FFile, huge);
  // The key stands on the first line and is well formed, so null here shows that the file was
  // refused as a whole rather than read up to some limit.
  EXPECT_EQ(FStore.OpenKey("\\Software\\Lumivane\\S", false), nullptr);
  EXPECT_EQ(ReadWholeFile(FFile).size(), huge.size());  // reading never rewrites
  FStore.OpenKey("\\K", true)->WriteInteger("A", 1);
  EXPECT_EQ(std::filesystem::file_size(FFile.string() + ".bad"), huge.size());
  TSettingsFileStore reopened(FFile);
  EXPECT_EQ(reopened.OpenKey("\\K", false)->ReadInteger("A"), 1);
  // The small size shows that none of the old values were carried into the new file; they live on
  // only in the .bad copy.
  EXPECT_LT(std::filesystem::file_size(FFile), 1000u);
}

// Something other than a file where the file should be: a folder, a FIFO (whose open would wait
// for a writer for ever), a link to an endless device. Each makes the store unreachable at once,
// and none is ever replaced.
TEST_F(SettingsFileStoreTest, WhatIsNotARegularFileIsNeitherWaitedForNorReadNorReplaced) {
  // Put creates the obstacle at the settings path, and StillThere checks after all the calls that
  // it is the same kind of thing as before.
  struct TCase {
    const char* Name;
    std::function<void()> Put;
    std::function<bool()> StillThere;
  };
  const TCase cases[] = {
      {"folder", [&] { std::filesystem::create_directories(FFile); },
       [&] { return std::filesystem::is_directory(FFile); }},
      {"fifo", [&] { ASSERT_EQ(mkfifo(FFile.c_str(), 0600), 0); },
       [&] { return std::filesystem::is_fifo(FFile); }},
      {"link to /dev/zero", [&] { std::filesystem::create_symlink("/dev/zero", FFile); },
       [&] { return std::filesystem::is_symlink(FFile) && std::filesystem::read_symlink(FFile) == "/dev/zero"; }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case starts from an empty folder. remove_all deletes a symbolic link itself and does
    // not follow it, so /dev/zero is not touched.
    std::filesystem::remove_all(FFile.parent_path());
    std::filesystem::create_directories(FFile.parent_path());
    c.Put();
    // The two styles of failure differ: looking for a key or opening one answers false or null,
    // even when creation is asked for, while ReadValue and WriteValue throw. Callers of OpenKey
    // must therefore check for null.
    EXPECT_FALSE(FStore.KeyExists("\\K"));
    EXPECT_EQ(FStore.OpenKey("\\K", false), nullptr);
    EXPECT_EQ(FStore.OpenKey("\\K", true), nullptr);
    EXPECT_THROW(FStore.WriteValue("\\K", "A", TSettingsValue::FromInteger(1)), ESettingsStoreError);
    EXPECT_THROW(FStore.ReadValue("\\K", "A"), ESettingsStoreError);
    EXPECT_TRUE(c.StillThere());
  }
}

// A user who keeps the settings elsewhere and links to them keeps the link: the new settings
// take the place of the link's target.
TEST_F(SettingsFileStoreTest, ASettingsFileThatIsALinkStaysOne) {
  const std::filesystem::path elsewhere = FFolder.Path() / "synced" / "my-settings";
  WriteWholeFile(elsewhere, "[K]\n\"A\"=dword:1\n");
  std::filesystem::create_directories(FFile.parent_path());
  // A relative target is resolved from the folder holding the link, so
  // lumivane/../synced/my-settings is the file written above. Reading the link back must give this
  // same relative text, not a resolved path.
  std::filesystem::create_symlink("../synced/my-settings", FFile);
  FStore.OpenKey("\\K", true)->WriteInteger("A", 2);
  ASSERT_TRUE(std::filesystem::is_symlink(FFile));
  EXPECT_EQ(std::filesystem::read_symlink(FFile), "../synced/my-settings");
  EXPECT_NE(ReadWholeFile(elsewhere).find("\"A\"=dword:2"), std::string::npos) << ReadWholeFile(elsewhere);
  EXPECT_EQ(TSettingsFileStore(FFile).OpenKey("\\K", false)->ReadInteger("A"), 2);
}

TEST_F(SettingsFileStoreTest, UnwritableFolderFailsTheWrite) {
  std::filesystem::create_directories(FFolder.Path());
  // A plain file under the folder's name makes creating the folder fail for every user, root
  // included, which permission bits would not do.
  WriteWholeFile(FFolder.Path() / "lumivane", "a file where the folder should be");
  EXPECT_EQ(FStore.OpenKey("\\K", true), nullptr);
  EXPECT_THROW(FStore.WriteValue("\\K", "A", TSettingsValue::FromInteger(1)), ESettingsStoreError);
  // An update reports the unreachable file when it begins, so a caller learns of it before writing
  // any value.
  EXPECT_THROW({ TSettingsUpdate update(FStore); }, ESettingsStoreError);
  EXPECT_EQ(FStore.OpenKey("\\K", false), nullptr);
}

TEST_F(SettingsFileStoreTest, UnreachableWithoutAPath) {
  TSettingsFileStore nowhere{std::filesystem::path()};
  EXPECT_EQ(nowhere.OpenKey("\\K", true), nullptr);
  EXPECT_THROW(nowhere.WriteValue("\\K", "A", TSettingsValue::FromInteger(1)), ESettingsStoreError);
}

TEST_F(SettingsFileStoreTest, LeftoverTempFileChangesNothing) {
  FStore.OpenKey("\\K", true)->WriteInteger("A", 1);
  // This is what a run killed in mid-write could leave: a different value and a line cut short.
  // Readers must ignore it, and the next write must replace it and leave no .tmp behind.
  WriteWholeFile(FFile.string() + ".tmp", "[K]\n\"A\"=dword:666\n\"Half");
  EXPECT_EQ(FStore.OpenKey("\\K", false)->ReadInteger("A"), 1);
  FStore.OpenKey("\\K", false)->WriteInteger("B", 2);
  TSettingsFileStore reopened(FFile);
  auto key = reopened.OpenKey("\\K", false);
  EXPECT_EQ(key->ReadInteger("A"), 1);
  EXPECT_EQ(key->ReadInteger("B"), 2);
  EXPECT_FALSE(std::filesystem::exists(FFile.string() + ".tmp"));
}

TEST_F(SettingsFileStoreTest, OthersSeeAnUpdateOnlyWhenItEnds) {
  FStore.OpenKey("\\K", true)->WriteInteger("A", 1);
  // Two stores on one path stand for two programs. The second reads while the first is inside its
  // update, so a reader is not held up and sees the last published state.
  TSettingsFileStore other(FFile);
  {
    TSettingsUpdate update(FStore);
    FStore.OpenKey("\\K", false)->WriteInteger("A", 2);
    FStore.OpenKey("\\K", false)->WriteInteger("B", 3);
    EXPECT_EQ(other.OpenKey("\\K", false)->ReadInteger("A"), 1);
    EXPECT_FALSE(other.OpenKey("\\K", false)->ValueExists("B"));
    update.Commit();
  }
  EXPECT_EQ(other.OpenKey("\\K", false)->ReadInteger("A"), 2);
  EXPECT_EQ(other.OpenKey("\\K", false)->ReadInteger("B"), 3);
}

TEST_F(SettingsFileStoreTest, ForgottenUpdateIsPublishedWhenTheStoreCloses) {
  {
    TSettingsFileStore store(FFile);
    // The update is begun by hand and not ended, so the destructor of the store is what publishes
    // the value.
    store.BeginUpdate();
    store.OpenKey("\\K", true)->WriteInteger("A", 4);
  }
  TSettingsFileStore reopened(FFile);
  EXPECT_EQ(reopened.OpenKey("\\K", false)->ReadInteger("A"), 4);
}

// Each child process adds one to a counter in its own update, many times over: an update that
// worked from a stale file would lose increments.
TEST_F(SettingsFileStoreTest, WritingProcessesLoseNoUpdate) {
  constexpr int kProcesses = 4;
  constexpr int kRounds = 25;
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child must not return into the test framework, which would go on running tests in a
    // second process. Every exception is therefore caught and turned into an exit status for the
    // parent to check.
    if (pid == 0) {
      int status = 0;
      try {
        TSettingsFileStore store(FFile);
        for (int round = 0; round < kRounds; ++round) {
          // The update starts before the count is read, which makes reading and writing one step.
          // Were the read outside it, two processes could both read 7 and both write 8, losing one
          // increment.
          TSettingsUpdate update(store);
          auto key = store.OpenKey("\\Shared", true);
          int32_t count = key->ValueExists("Count") ? key->ReadInteger("Count") : 0;
          key->WriteInteger("Count", count + 1);
          update.Commit();
          // A write after the commit, under a name no other process or round uses, such as p2r7.
          // It checks that writes made outside a shared counter's update are not lost either.
          store.OpenKey("\\Shared", true)
              ->WriteInteger("p" + std::to_string(p) + "r" + std::to_string(round), round);
        }
      } catch (...) {
        status = 1;
      }
      ::_exit(status);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  auto key = FStore.OpenKey("\\Shared", false);
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->ReadInteger("Count"), kProcesses * kRounds);
  // Four processes times 25 rounds give 100 names of their own, and "Count" makes 101.
  EXPECT_EQ(key->ValueNames().size(), size_t(kProcesses * kRounds + 1));
}

// A writer killed at any moment leaves the file as it was before one of its writes or after it:
// never half written, never with a gap in the sequence of its writes.
TEST_F(SettingsFileStoreTest, KilledWriterNeverLeavesAHalfWrittenFile) {
  {
    auto key = FStore.OpenKey("\\Base", true);
    // Fifty values of 200 characters bring the file above 10000 bytes, so each rewrite has more to
    // write and a kill has more chance to land in the middle of one.
    for (int n = 0; n < 50; ++n) key->WriteString("v" + std::to_string(n), std::string(200, 'x'));
  }
  std::mt19937 random(99);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      TSettingsFileStore store(FFile);
      // The loop has no end; only the parent's SIGKILL stops the child, so no destructor or
      // cleanup runs in it.
      for (int n = 0;; ++n) {
        store.WriteValue("\\Run" + std::to_string(round), "n" + std::to_string(n),
                         TSettingsValue::FromInteger(n));
      }
    }
    // The wait ranges from 500 to 20499 microseconds, so that the kill lands at a different point
    // of the writing in each round.
    std::this_thread::sleep_for(std::chrono::microseconds(500 + random() % 20000));
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);

    TSettingsTree tree;
    // Zero skipped lines means that no line was cut; a torn file would fail here.
    ASSERT_EQ(ParseSettingsText(ReadWholeFile(FFile), tree), 0u);
    EXPECT_EQ(tree.ValueNames("Base").size(), 50u);
    // The child may die before its first write; the list is then empty and the loop below has
    // nothing to check, which is a valid outcome.
    std::vector<std::string> names = tree.ValueNames("Run" + std::to_string(round));
    for (size_t n = 0; n < names.size(); ++n) {
      // Values keep their writing order, so name number n must be "n" followed by n. Finding n0,
      // n1, n3 would mean that a later write was kept while an earlier one was lost.
      ASSERT_EQ(names[n], "n" + std::to_string(n));
      EXPECT_EQ(tree.FindValue("Run" + std::to_string(round), names[n])->Integer, int32_t(n));
    }
  }
}

class SettingsFileDefaultPath : public ::testing::Test {
 protected:
  void SetUp() override {
    Save("XDG_CONFIG_HOME", FConfigHome);
    Save("HOME", FHome);
  }
  void TearDown() override {
    Restore("XDG_CONFIG_HOME", FConfigHome);
    Restore("HOME", FHome);
  }

 private:
  static void Save(const char* name, std::optional<std::string>& into) {
    // The text is copied because a later setenv may invalidate the pointer from getenv. An unset
    // variable leaves the optional empty, which keeps it distinct from one set to an empty string.
    if (const char* value = std::getenv(name)) into = value;
  }
  static void Restore(const char* name, const std::optional<std::string>& value) {
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  std::optional<std::string> FConfigHome, FHome;
};

TEST_F(SettingsFileDefaultPath, FollowsXdgConfigHome) {
  struct TCase {
    const char* ConfigHome;  // nullptr: unset
    const char* Expected;
  };
  // An empty or relative XDG_CONFIG_HOME counts as unset, so these cases end at the same path
  // under HOME as the null one.
  const TCase cases[] = {
      {"/xdg/config", "/xdg/config/lumivane/settings"},
      {nullptr, "/home/user/.config/lumivane/settings"},
      {"", "/home/user/.config/lumivane/settings"},
      {"relative/config", "/home/user/.config/lumivane/settings"},  // must be absolute
  };
  ::setenv("HOME", "/home/user", 1);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.ConfigHome ? c.ConfigHome : "(unset)");
    if (c.ConfigHome) {
      ::setenv("XDG_CONFIG_HOME", c.ConfigHome, 1);
    } else {
      ::unsetenv("XDG_CONFIG_HOME");
    }
    EXPECT_EQ(TSettingsFileStore::DefaultPath(), std::filesystem::path(c.Expected));
  }
}

}  // namespace
}  // namespace saver
