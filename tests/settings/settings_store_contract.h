/*
 * Checks that settings written through one store handle are found by another, with the same rules
 * for paths, names, types, order and deletion. The tests mostly write through one handle and read
 * through a second one on the same settings, so data held back in the writing handle shows as a
 * failure. Grouped updates and reads are tested nested, as a caller inside a group may open
 * another. The concurrent test opens a further handle for each thread. Each test builds its own
 * kind object and expects Open() on it to start with empty settings.
 */
#pragma once
// The registry semantics every settings store keeps, as a typed test suite: each store's tests
// instantiate it with a kind that opens handles on one shared set of settings, as separate
// programs would. A kind provides Open(), kConcurrentRounds, kNulInNames (whether a value's name
// may hold a NUL byte), kNamesInWriteOrder (whether value names list in the order of their
// first write, or in an order of the store's own) and kTextsAnyBytes (whether a text value keeps
// any bytes, or is Unicode text kept from its UTF-8, as the registry keeps paths).
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/settings_store.h"

namespace saver::testing {

// Holds the kind and two handles on its settings. The order of the members matters: FKind must
// come first, because the initialisers of the handles call Open() on it, and it is then also
// destroyed last, after the handles that may use its folder or shared data.
template <typename TKind>
class SettingsStoreContract : public ::testing::Test {
 protected:
  TKind FKind;
  std::unique_ptr<TSettingsStore> FStore = FKind.Open();
  std::unique_ptr<TSettingsStore> FOther = FKind.Open();
};

TYPED_TEST_SUITE_P(SettingsStoreContract);

// Written with a leading backslash and mixed case. PathSpellingsNameOneKey covers the other
// spellings of the same path.
inline constexpr char kKey[] = "\\Software\\Lumivane\\My Screen Saver";

// Each byte sits at the index equal to its value, which the name test uses to cut out ranges. The
// counter is an int because an 8-bit one could never reach 256 and the loop would not end.
inline std::string AllBytes() {
  std::string text;
  for (int c = 0; c < 256; ++c) text += char(c);
  return text;
}

TYPED_TEST_P(SettingsStoreContract, AbsentKeyOpensOnlyWhenCreating) {
  EXPECT_FALSE(this->FStore->KeyExists(kKey));
  // A missing key is an ordinary result, reported as null and not by an exception, so callers must
  // test the pointer before use.
  EXPECT_EQ(this->FStore->OpenKey(kKey, false), nullptr);

  auto key = this->FStore->OpenKey(kKey, true);
  ASSERT_NE(key, nullptr);
  EXPECT_TRUE(key->ValueNames().empty());
  // The empty key and its ancestors exist for everyone, as the registry creates them at once.
  EXPECT_TRUE(this->FOther->KeyExists(kKey));
  EXPECT_TRUE(this->FOther->KeyExists("\\Software\\Lumivane"));
  EXPECT_TRUE(this->FOther->KeyExists("\\Software"));
  EXPECT_NE(this->FOther->OpenKey(kKey, false), nullptr);
  // Creating a key creates the keys above it, but nothing beside it.
  EXPECT_FALSE(this->FOther->KeyExists("\\Software\\Lumivane\\Other"));
}

// The spellings leave out the leading backslash, double some separators, add a trailing one and
// change the case. They must all reach the key written under kKey, or a program with its own
// spelling would miss the settings.
TYPED_TEST_P(SettingsStoreContract, PathSpellingsNameOneKey) {
  this->FStore->OpenKey(kKey, true)->WriteInteger("Seconds", 7);
  for (const char* spelling :
       {"Software\\Lumivane\\My Screen Saver", "\\\\Software\\Lumivane\\\\My Screen Saver\\",
        "\\SOFTWARE\\lumivane\\MY SCREEN SAVER"}) {
    SCOPED_TRACE(spelling);
    auto key = this->FOther->OpenKey(spelling, false);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->ReadInteger("Seconds"), 7);
  }
}

TYPED_TEST_P(SettingsStoreContract, ValueNamesIgnoreCaseAndKeepFirstSpelling) {
  auto key = this->FStore->OpenKey(kKey, true);
  key->WriteInteger("Seconds", 1);
  // This writes to the value that already exists: the number becomes 2, and the name stays as
  // first spelled.
  key->WriteInteger("SECONDS", 2);
  auto other = this->FOther->OpenKey(kKey, false);
  EXPECT_EQ(other->ValueNames(), std::vector<std::string>{"Seconds"});
  EXPECT_EQ(other->ReadInteger("seconds"), 2);
}

TYPED_TEST_P(SettingsStoreContract, IntegersRoundTripWithTheirType) {
  auto key = this->FStore->OpenKey(kKey, true);
  const int32_t cases[] = {0, 1, -1, 60, INT32_MAX, INT32_MIN};
  // The limits of int32_t show whether a store loses the sign or the top bit. The same name is
  // rewritten each time, so each round also proves that the old number is gone.
  for (int32_t value : cases) {
    SCOPED_TRACE(value);
    key->WriteInteger("Value", value);
    auto other = this->FOther->OpenKey(kKey, false);
    EXPECT_EQ(other->ValueType("Value"), TSettingsValueType::Integer);
    EXPECT_EQ(other->ReadInteger("Value"), value);
    // Not only 1 reads as true: -1, 60 and both limits do as well.
    EXPECT_EQ(other->ReadBool("Value"), value != 0);
  }
}

TYPED_TEST_P(SettingsStoreContract, BooleansAreDwordZeroOrOne) {
  auto key = this->FStore->OpenKey(kKey, true);
  key->WriteBool("On", true);
  key->WriteBool("Off", false);
  auto other = this->FOther->OpenKey(kKey, false);
  // There is no boolean type of its own. A boolean is stored as an integer, so ReadInteger works
  // on it and ValueType cannot tell the two apart.
  EXPECT_EQ(other->ValueType("On"), TSettingsValueType::Integer);
  EXPECT_EQ(other->ReadInteger("On"), 1);
  EXPECT_EQ(other->ReadInteger("Off"), 0);
}

TYPED_TEST_P(SettingsStoreContract, TextsRoundTripByteForByte) {
  // The codes 1 to 120 include line breaks, quotes, the backslash and other control characters, so
  // a store that keeps its values as lines of text must escape them.
  std::string effects;
  for (int code = 1; code <= 120; ++code) effects += char(code);
  // The texts look like the syntax a text file might use: comments, quotes, section heads, escapes
  // and blanks at the ends. The length 10 for the text with a NUL is needed, since building it
  // from the literal alone would stop after "nul".
  std::vector<std::string> cases = {
      "",
      "plain",
      effects,
      std::string("nul\0inside", 10),
      "\r\n\r\n\n\r",
      "ends with a backslash\\",
      "\"quoted\" = [not a key]",
      "\\x41 is not an escape here",
      "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",  // well-formed UTF-8
      "C:\\Fotos von J\xc3\xbcrgen\\\xe6\xb5\xb7.mp3",  // a path of letters from two scripts
      "  leading and trailing blanks  ",
      "# not a comment",
  };
  if constexpr (TypeParam::kTextsAnyBytes) {
    cases.push_back(AllBytes());
    cases.push_back("\xc3\x28 \xed\xa0\x80 \xf8\x88\x80\x80");  // malformed UTF-8
  }
  auto key = this->FStore->OpenKey(kKey, true);
  // All texts are written before the first is read, so one that is stored badly also shows when it
  // spoils its neighbours.
  for (size_t i = 0; i < std::size(cases); ++i) {
    key->WriteString("Text" + std::to_string(i), cases[i]);
  }
  auto other = this->FOther->OpenKey(kKey, false);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(other->ValueType("Text" + std::to_string(i)), TSettingsValueType::Text);
    EXPECT_EQ(other->ReadString("Text" + std::to_string(i)), cases[i]);
  }
}

TYPED_TEST_P(SettingsStoreContract, AnyBytesServeAsNames) {
  // Byte 0 is cut off the first name so that kinds which allow no NUL in names can use it too. The
  // empty string is a name like the others here and needs its own value.
  std::vector<std::string> names = {AllBytes().substr(1), "", "with \"quotes\" and = sign"};
  // The length 1 is needed: a string built from this literal alone would be empty and repeat the
  // name "" already in the list.
  if (TypeParam::kNulInNames) names.push_back(std::string("\0", 1));
  // Bytes 93 to 95 are a closing bracket, a caret and an underscore. The range starts just after
  // the backslash, byte 92, which would split the path. The rest looks like an escape and a
  // section head, and must be kept as plain characters.
  auto key = this->FStore->OpenKey("\\Odd\\" + AllBytes().substr(93, 3) + "%41 [x]", true);
  ASSERT_NE(key, nullptr);
  // Each value tells its name apart by its text: the name itself where texts keep any bytes.
  const auto text = [&](const std::string& name) {
    // The name cannot serve as text in a store of Unicode texts, because the name of all bytes is
    // not valid UTF-8. There its position in the list is used, such as "value 0".
    if constexpr (TypeParam::kTextsAnyBytes) return name + "!";
    return "value " + std::to_string(std::find(names.begin(), names.end(), name) - names.begin());
  };
  for (const std::string& name : names) key->WriteString(name, text(name));
  // Opens the key by the path that the first handle reports, so Path() must give a spelling that
  // OpenKey accepts.
  auto other = this->FOther->OpenKey(key->Path(), false);
  ASSERT_NE(other, nullptr);
  for (const std::string& name : names) EXPECT_EQ(other->ReadString(name), text(name));
  // An equal count shows that no two names were folded into one and that none was added.
  EXPECT_EQ(other->ValueNames().size(), names.size());
}

TYPED_TEST_P(SettingsStoreContract, WrongTypeAndMissingValueAreDetected) {
  auto key = this->FStore->OpenKey(kKey, true);
  // The text looks like a number on purpose: reading must fail on the type and not convert "5" to
  // 5.
  key->WriteString("Seconds", "5");
  key->WriteInteger("Effect", 3);
  auto other = this->FOther->OpenKey(kKey, false);
  EXPECT_EQ(other->ValueType("Seconds"), TSettingsValueType::Text);
  EXPECT_THROW(other->ReadInteger("Seconds"), ESettingsTypeError);
  EXPECT_THROW(other->ReadBool("Seconds"), ESettingsTypeError);
  EXPECT_THROW(other->ReadString("Effect"), ESettingsTypeError);
  EXPECT_FALSE(other->ValueExists("Missing"));
  // Asking for the type of a missing value is allowed and gives None, while reading it throws.
  // Code that may meet an absent value must therefore ask first.
  EXPECT_EQ(other->ValueType("Missing"), TSettingsValueType::None);
  EXPECT_THROW(other->ReadInteger("Missing"), ESettingsTypeError);
  EXPECT_THROW(other->ReadString("Missing"), ESettingsTypeError);
}

TYPED_TEST_P(SettingsStoreContract, WritingReplacesDataAndType) {
  auto key = this->FStore->OpenKey(kKey, true);
  key->WriteInteger("Value", 4);
  // A write may change the type. The integer must go entirely, so that one value remains and not
  // one of each type.
  key->WriteString("Value", "four");
  auto other = this->FOther->OpenKey(kKey, false);
  EXPECT_EQ(other->ValueType("Value"), TSettingsValueType::Text);
  EXPECT_EQ(other->ReadString("Value"), "four");
  EXPECT_EQ(other->ValueNames().size(), 1u);
}

TYPED_TEST_P(SettingsStoreContract, ValuesListInOrderOfFirstWrite) {
  auto key = this->FStore->OpenKey(kKey, true);
  for (const char* name : {"Seconds", "Stretch", "DisplayOrder", "Effect", "Alpha"}) {
    key->WriteInteger(name, 1);
  }
  key->WriteInteger("Stretch", 2);  // rewriting keeps the place
  EXPECT_TRUE(key->DeleteValue("DisplayOrder"));
  key->WriteInteger("DisplayOrder", 3);  // a deleted value comes back at the end
  std::vector<std::string> expected = {"Seconds", "Stretch", "Effect", "Alpha", "DisplayOrder"};
  std::vector<std::string> names = this->FOther->OpenKey(kKey, false)->ValueNames();
  // Stores with an order of their own are checked for the same set of names only, so both lists
  // are sorted before comparing.
  if (!TypeParam::kNamesInWriteOrder) {
    std::sort(expected.begin(), expected.end());
    std::sort(names.begin(), names.end());
  }
  EXPECT_EQ(names, expected);
}

TYPED_TEST_P(SettingsStoreContract, DeletingValuesOfAShortenedList) {
  // An own playlist shortened from five entries to two: item2 marks the end, item3 and item4
  // stay behind unread.
  auto list = this->FStore->OpenKey(std::string(kKey) + "\\PlayList", true);
  for (int n = 0; n < 5; ++n) list->WriteString("item" + std::to_string(n), "/music/" + std::to_string(n));
  list->WriteString("item0", "/music/a");
  list->WriteString("item1", "/music/b");
  EXPECT_TRUE(list->DeleteValue("item2"));
  // The result tells whether something was deleted. Deleting an absent value is no error, so a
  // caller need not check for it first.
  EXPECT_FALSE(list->DeleteValue("item2"));

  auto other = this->FOther->OpenKey(std::string(kKey) + "\\PlayList", false);
  // Deleting leaves a gap and does not renumber: item3 keeps its name, and the rewritten item0 and
  // item1 keep their places.
  EXPECT_EQ(other->ValueNames(), (std::vector<std::string>{"item0", "item1", "item3", "item4"}));
  EXPECT_EQ(other->ReadString("item1"), "/music/b");
  EXPECT_FALSE(other->ValueExists("item2"));
  // The subkey's values are its own.
  EXPECT_TRUE(this->FOther->OpenKey(kKey, false)->ValueNames().empty());
}

// BB is a sibling of B whose path begins with the same characters. A store that compares paths as
// plain text, without regard to the separator, would delete it along with B.
TYPED_TEST_P(SettingsStoreContract, DeletingAKeyDeletesItsSubkeys) {
  this->FStore->OpenKey("\\A\\B\\C", true)->WriteInteger("x", 1);
  this->FStore->OpenKey("\\A\\B", true)->WriteInteger("y", 2);
  this->FStore->OpenKey("\\A\\BB", true)->WriteInteger("z", 3);
  this->FStore->OpenKey("\\A", true)->WriteInteger("w", 4);

  // The lower case path must find the key as well, since deleting follows the same rule for
  // spelling as opening.
  EXPECT_TRUE(this->FStore->DeleteKey("\\a\\b"));
  EXPECT_FALSE(this->FOther->KeyExists("\\A\\B"));
  EXPECT_FALSE(this->FOther->KeyExists("\\A\\B\\C"));
  ASSERT_TRUE(this->FOther->KeyExists("\\A\\BB"));
  EXPECT_EQ(this->FOther->OpenKey("\\A\\BB", false)->ReadInteger("z"), 3);
  EXPECT_EQ(this->FOther->OpenKey("\\A", false)->ReadInteger("w"), 4);

  EXPECT_FALSE(this->FStore->DeleteKey("\\A\\B"));
  EXPECT_FALSE(this->FStore->DeleteKey("\\"));  // the root stays
  EXPECT_TRUE(this->FStore->KeyExists(""));
}

// Updates nest. The inner commit ends only the inner level, and the value must be readable through
// the same handle before the outer one is committed.
TYPED_TEST_P(SettingsStoreContract, UpdateIsSeenByItsOwnHandleAndPublishedAtTheEnd) {
  {
    TSettingsUpdate outer(*this->FStore);
    {
      TSettingsUpdate inner(*this->FStore);
      auto key = this->FStore->OpenKey(kKey, true);
      key->WriteInteger("Seconds", 9);
      inner.Commit();
    }
    EXPECT_EQ(this->FStore->OpenKey(kKey, false)->ReadInteger("Seconds"), 9);
    outer.Commit();
  }
  EXPECT_EQ(this->FOther->OpenKey(kKey, false)->ReadInteger("Seconds"), 9);
}

// The update is destroyed here without a Commit, as the exception leaves the block. This does not
// roll anything back: an update groups writes but gives no undo, so callers cannot count on the
// old values returning after a failure.
TYPED_TEST_P(SettingsStoreContract, UpdateLeftByAnExceptionKeepsWhatWasWritten) {
  try {
    TSettingsUpdate update(*this->FStore);
    this->FStore->OpenKey(kKey, true)->WriteInteger("Seconds", 3);
    throw std::runtime_error("failure after the first value");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(this->FOther->OpenKey(kKey, false)->ReadInteger("Seconds"), 3);
}

TYPED_TEST_P(SettingsStoreContract, ConcurrentWritersLoseNothing) {
  constexpr int kWriters = 4;
  constexpr int kValuesEach = 12;
  const int rounds = TypeParam::kConcurrentRounds;
  std::vector<std::unique_ptr<TSettingsStore>> stores;
  // The handles are opened before the threads start, so Open() is never called on the shared kind
  // from two threads at once. Each writer then has a handle of its own.
  for (int w = 0; w < kWriters; ++w) stores.push_back(this->FKind.Open());
  std::latch start(kWriters);
  std::vector<std::thread> threads;
  for (int w = 0; w < kWriters; ++w) {
    // The number w is captured by value because the loop changes it while the threads run. The
    // rest is captured by reference and outlives the threads, which are joined below.
    threads.emplace_back([&, w] {
      TSettingsStore& store = *stores[size_t(w)];
      // Holds each writer until all four are ready, so that their writes really overlap.
      start.arrive_and_wait();
      for (int n = 0; n < rounds; ++n) {
        // The named values are written outside any update, so single writes compete with grouped
        // ones. A kind must give at least 12 rounds, or some of the names checked at the end would
        // never be written.
        if (n < kValuesEach) {
          std::string name = "w" + std::to_string(w) + "n" + std::to_string(n);
          store.OpenKey(kKey, true)->WriteString(name, name);
        }
        // Read, change and write back in one update: no other writer may come between.
        TSettingsUpdate update(store);
        auto key = store.OpenKey(kKey, true);
        // The first writer to get here finds no Count and starts from 0; reading without this test
        // would throw.
        int32_t count = key->ValueExists("Count") ? key->ReadInteger("Count") : 0;
        key->WriteInteger("Count", count + 1);
        update.Commit();
      }
    });
  }
  for (auto& thread : threads) thread.join();

  auto key = this->FOther->OpenKey(kKey, false);
  ASSERT_NE(key, nullptr);
  // Four writers with 12 values each, plus Count, make 49 names.
  EXPECT_EQ(key->ValueNames().size(), size_t(kWriters * kValuesEach + 1));
  for (int w = 0; w < kWriters; ++w) {
    for (int n = 0; n < kValuesEach; ++n) {
      std::string name = "w" + std::to_string(w) + "n" + std::to_string(n);
      EXPECT_EQ(key->ReadString(name), name);
    }
  }
  // Each round adds exactly 1. With 12 rounds the sum is 48, and a smaller one means that two
  // writers read the same number.
  EXPECT_EQ(key->ReadInteger("Count"), kWriters * rounds);
}


// A grouped read may hold on to data it has read, so the test writes in the middle of one. The
// write must show at once through the same handle, and must not be lost when the inner group ends
// before the outer one.
TYPED_TEST_P(SettingsStoreContract, GroupedReadsSeeTheirOwnHandlesChangesAndEndCleanly) {
  this->FStore->OpenKey(kKey, true)->WriteInteger("Seconds", 7);
  {
    TSettingsRead outer(*this->FStore);
    // This handle is opened inside the outer read and used across both levels, so it must not
    // depend on the group that was current when it was opened.
    auto key = this->FStore->OpenKey(kKey, false);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->ReadInteger("Seconds"), 7);
    {
      TSettingsRead inner(*this->FStore);
      key->WriteInteger("Seconds", 9);
      EXPECT_EQ(key->ReadInteger("Seconds"), 9);
    }
    EXPECT_EQ(key->ReadInteger("Seconds"), 9);
    EXPECT_TRUE(this->FStore->KeyExists(kKey));
  }
  // After the reads, the other handle's changes are seen at once.
  this->FOther->OpenKey(kKey, false)->WriteInteger("Seconds", 11);
  EXPECT_EQ(this->FStore->OpenKey(kKey, false)->ReadInteger("Seconds"), 11);
}

// Typed test patterns must be registered by name. Add each new test of this suite here as well, or
// GoogleTest reports it as not registered and it does not run for the stores.
REGISTER_TYPED_TEST_SUITE_P(SettingsStoreContract,
                            AbsentKeyOpensOnlyWhenCreating, PathSpellingsNameOneKey,
                            ValueNamesIgnoreCaseAndKeepFirstSpelling,
                            IntegersRoundTripWithTheirType, BooleansAreDwordZeroOrOne,
                            TextsRoundTripByteForByte, AnyBytesServeAsNames,
                            WrongTypeAndMissingValueAreDetected, WritingReplacesDataAndType,
                            ValuesListInOrderOfFirstWrite, DeletingValuesOfAShortenedList,
                            DeletingAKeyDeletesItsSubkeys,
                            UpdateIsSeenByItsOwnHandleAndPublishedAtTheEnd,
                            UpdateLeftByAnExceptionKeepsWhatWasWritten,
                            ConcurrentWritersLoseNothing,
                            GroupedReadsSeeTheirOwnHandlesChangesAndEndCleanly);

}  // namespace saver::testing
