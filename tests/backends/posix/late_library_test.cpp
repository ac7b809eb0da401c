// Optional libraries loaded when first needed: every soname tried in turn, the first that loads
// taken, a missing library or function said plainly, and said on stderr once per table.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "backends/posix/late_library.h"
#include "support/temp_folder.h"

namespace saver {
namespace {

// zlib is on every machine these tests run on; the other names are on none.
constexpr TLateLibrarySpec kZlibSecond{"zlib", {"libsaver-no-such-library.so.7", "libz.so.1"}, "nothing is lost"};
constexpr TLateLibrarySpec kNowhere{"Nowhere", {"libsaver-no-such-library.so.2", "libsaver-no-such-library.so.1"},
                                    "nothing is played"};
// With a single soname the message reads "X is not installed"; with several it reads "none of X, Y
// is installed". Each spec reaches one of these two forms.
constexpr TLateLibrarySpec kNowhereOnce{"Nowhere", {"libsaver-no-such-library.so.1"}, "nothing is played"};

TEST(LateLibraryTest, TheFirstSonameThatLoadsIsTaken) {
  TLateLibrary library(kZlibSecond);
  ASSERT_TRUE(library.Loaded()) << library.Error();
  EXPECT_EQ(library.Soname(), "libz.so.1");
  EXPECT_EQ(library.Error(), "");
  using TVersion = const char* (*)();
  TVersion version = nullptr;
  // Bind takes the pointer by reference and fills it by name, so its declared type must match the
  // C function; a lookup by name cannot check the signature.
  ASSERT_TRUE(library.Bind(version, "zlibVersion"));
  EXPECT_EQ(version()[0], '1');
}

TEST(LateLibraryTest, AMissingLibraryNamesEverySonameTried) {
  struct TCase {
    const TLateLibrarySpec* Spec;
    const char* Error;
  };
  const TCase cases[] = {
      {&kNowhere, "none of libsaver-no-such-library.so.2, libsaver-no-such-library.so.1 is installed"},
      {&kNowhereOnce, "libsaver-no-such-library.so.1 is not installed"},
  };
  for (const TCase& c : cases) {
    TLateLibrary library(*c.Spec);
    EXPECT_FALSE(library.Loaded());
    EXPECT_EQ(library.Error(), c.Error);
    // Asking a library that did not load for a function gives null, so a caller needs no Loaded()
    // check before it.
    EXPECT_EQ(library.Find("anything"), nullptr);
  }
}

TEST(LateLibraryTest, ALibraryThatIsThereButCannotLoadSaysWhy) {
  // A damaged file where the library should be: the loader's own reason, not "not installed".
  testing::TTempFolder folder;
  const std::filesystem::path file = folder.Path() / "libsaver-damaged.so.1";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the loader opens it.
  std::ofstream(file) << "not a library";
  const std::string path = file.string();
  // The spec borrows the characters of `path`, so that string has to outlive both the spec and the
  // library. The absent soname stands first on purpose: the error must still report the damaged
  // file rather than the absence.
  const TLateLibrarySpec damaged{"Damaged", {"libsaver-no-such-library.so.1", path.c_str()}, "nothing"};
  TLateLibrary library(damaged);
  EXPECT_FALSE(library.Loaded());
  EXPECT_NE(library.Error().find(path), std::string::npos) << library.Error();
  EXPECT_EQ(library.Error().find("installed"), std::string::npos) << library.Error();
}

TEST(LateLibraryTest, AMissingFunctionIsNamed) {
  TLateLibrary library(kZlibSecond);
  void (*absent)() = nullptr;
  EXPECT_FALSE(library.Bind(absent, "saver_no_such_function"));
  EXPECT_EQ(absent, nullptr);
  // The message names the soname that loaded, not the first one tried, and replaces the empty
  // error the library had after loading.
  EXPECT_EQ(library.Error(), "libz.so.1 has no function saver_no_such_function");
}

struct TZlibTable {
  const char* (*zlibVersion)() = nullptr;
};

TEST(LateLibraryTest, AbsenceIsSaidOnStderrWithWhatIsLost) {
  ::testing::internal::CaptureStderr();
  const TLateTable<TZlibTable> missing = LoadLateTable<TZlibTable>(
      kNowhere, [](TLateLibrary& library, TZlibTable& t) { return library.Bind(t.zlibVersion, "zlibVersion"); });
  const TLateTable<TZlibTable> found = LoadLateTable<TZlibTable>(
      kZlibSecond, [](TLateLibrary& library, TZlibTable& t) { return library.Bind(t.zlibVersion, "zlibVersion"); });
  const TLateTable<TZlibTable> incomplete = LoadLateTable<TZlibTable>(
      kZlibSecond, [](TLateLibrary& library, TZlibTable& t) { return library.Bind(t.zlibVersion, "saver_nothing"); });
  // Taken after all three loads, so the text also proves that the successful one printed nothing
  // and that the two failures came out in the order of the calls.
  const std::string said = ::testing::internal::GetCapturedStderr();

  EXPECT_NE(missing.Error, "");
  EXPECT_EQ(found.Error, "");
  ASSERT_NE(found.Table.zlibVersion, nullptr);
  EXPECT_EQ(incomplete.Error, "libz.so.1 has no function saver_nothing");
  // Each line is built as "saver: Name cannot be loaded (Error): Without". The same spec that
  // loaded well above is reported here because one of its functions is missing: an incomplete
  // table counts as a library that cannot be loaded.
  EXPECT_EQ(said,
            "saver: Nowhere cannot be loaded (none of libsaver-no-such-library.so.2, libsaver-no-such-library.so.1 is "
            "installed): nothing is played\n"
            "saver: zlib cannot be loaded (libz.so.1 has no function saver_nothing): nothing is lost\n");
}

TEST(LateLibraryTest, EveryOptionalLibraryNamesItsSonamesNewestFirst) {
  for (const TLateLibrarySpec* spec : {&kGtkLibrary, &kMpvLibrary, &kFluidSynthLibrary, &kFontconfigLibrary}) {
    ASSERT_NE(spec->Sonames[0], nullptr) << spec->Name;
    EXPECT_NE(std::string(spec->Without), "") << spec->Name;
  }
  // Order decides which version is used, because the first soname that loads is taken: with both
  // installed, libmpv.so.2 wins.
  EXPECT_STREQ(kMpvLibrary.Sonames[0], "libmpv.so.2");
  EXPECT_STREQ(kMpvLibrary.Sonames[1], "libmpv.so.1");
}

}  // namespace
}  // namespace saver
