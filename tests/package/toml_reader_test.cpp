/*
 * Checks the TOML reader from two sides: text it must read and text it must refuse. ParseToml
 * returns the root table, and the tests walk it with Find, whose entries hold a line number and a
 * value; arrays and arrays of tables keep their elements in Items. A refusal arrives as a
 * TTomlError with a line, counted from 1, and a message. The tests share no state, so they can run
 * in any order.
 */
#include "package/toml_reader.h"

#include <gtest/gtest.h>

namespace saver {
namespace {

TEST(TomlReader, ReadsTheSubsetManifestsUse) {
  // The line numbers expected below count the \n escapes in this text, so adding or removing a
  // line shifts those after it: list starts on 11 and multi on 16.
  const TTomlValue root = ParseToml(
      "# a comment\n"
      "name = \"tab\\there \\\"q\\\" \\u00E9\\U0001F600\"  # trailing comment\n"
      "path = 'C:\\raw\\path'\n"
      "\"quoted key\" = -42\n"
      "hex = 0x1FFF_FFFF\n"
      "bits = 0b101\n"
      "octal = 0o17\n"
      "big = 1_000_000\n"
      "yes = true\n"
      "no = false\n"
      "list = [\n"
      "  1, 2,  # numbers\n"
      "  [3, 4],\n"
      "  \"x\",\n"
      "]\n"
      "multi = \"\"\"\n"
      "first\n"
      "second \\\n"
      "    joined\"\"\"\n"
      "literal = '''\n"
      "no \\escapes'''\n"
      "\n"
      "[fixed]\n"
      "Seconds = 5\n"
      "[[pictures]]\n"
      "file = \"a.jpg\"\n"
      "[[pictures]]\n"
      "file = \"b.jpg\"\r\n");
  ASSERT_EQ(root.Kind, TTomlKind::Table);
  // Escapes come back as UTF-8: U+00E9 becomes the two bytes C3 A9, and U+1F600 becomes four.
  EXPECT_EQ(root.Find("name")->Value.Text, "tab\there \"q\" \xC3\xA9\xF0\x9F\x98\x80");
  EXPECT_EQ(root.Find("name")->Line, 2);
  EXPECT_EQ(root.Find("path")->Value.Text, "C:\\raw\\path");
  EXPECT_EQ(root.Find("quoted key")->Value.Integer, -42);
  EXPECT_EQ(root.Find("hex")->Value.Integer, 0x1FFFFFFF);
  EXPECT_EQ(root.Find("bits")->Value.Integer, 5);
  EXPECT_EQ(root.Find("octal")->Value.Integer, 15);
  EXPECT_EQ(root.Find("big")->Value.Integer, 1000000);
  EXPECT_TRUE(root.Find("yes")->Value.Boolean);
  EXPECT_EQ(root.Find("no")->Value.Kind, TTomlKind::Boolean);
  EXPECT_FALSE(root.Find("no")->Value.Boolean);
  const TTomlValue& list = root.Find("list")->Value;
  ASSERT_EQ(list.Items.size(), 4u);
  EXPECT_EQ(list.Items[1].Integer, 2);
  EXPECT_EQ(list.Items[2].Items[1].Integer, 4);
  // A value inside an array has its own line: list starts on 11, but [3, 4] stands on 13.
  EXPECT_EQ(list.Items[2].Line, 13);
  EXPECT_EQ(list.Items[3].Text, "x");
  // The line break right after the opening quotes is dropped, and a backslash at a line's end
  // swallows the break and the next line's indentation.
  EXPECT_EQ(root.Find("multi")->Value.Text, "first\nsecond joined");
  EXPECT_EQ(root.Find("literal")->Value.Text, "no \\escapes");
  EXPECT_EQ(root.Find("literal")->Line, 20);
  const TTomlEntry* fixed = root.Find("fixed");
  ASSERT_NE(fixed, nullptr);
  EXPECT_EQ(fixed->Line, 23);
  EXPECT_EQ(fixed->Value.Find("Seconds")->Line, 24);
  const TTomlEntry* pictures = root.Find("pictures");
  ASSERT_TRUE(pictures->Value.TableArray);
  ASSERT_EQ(pictures->Value.Items.size(), 2u);
  EXPECT_EQ(pictures->Value.Items[1].Find("file")->Value.Text, "b.jpg");
  EXPECT_EQ(pictures->Value.Items[1].Find("file")->Line, 28);
}

TEST(TomlReader, LimitsOfIntegers) {
  EXPECT_EQ(ParseToml("a = 9223372036854775807").Find("a")->Value.Integer, INT64_MAX);
  // The magnitude is one more than INT64_MAX, so negating a positive int64_t after reading the
  // digits could not produce it.
  EXPECT_EQ(ParseToml("a = -9223372036854775808").Find("a")->Value.Integer, INT64_MIN);
  EXPECT_EQ(ParseToml("a = 0").Find("a")->Value.Integer, 0);
  EXPECT_EQ(ParseToml("a = +7").Find("a")->Value.Integer, 7);
}

TEST(TomlReader, ErrorsNameTheirLine) {
  struct TCase {
    const char* Text;
    int Line;
    const char* Says;
  };
  const TCase cases[] = {
      {"a = 1\nb = \n", 2, "expected a value"},
      {"a = 1\na = 2\n", 2, "already set on line 1"},
      {"\n\n[t]\n[t]\n", 4, "already defined on line 3"},
      {"x = 1\n[[x]]\n", 2, "already defined"},
      {"a = \"open\n", 1, "unterminated string"},
      {"a = 1.5\n", 1, "floats and dates are not supported"},
      {"a = 1979-05-27\n", 1, "floats and dates are not supported"},
      {"a = { b = 1 }\n", 1, "inline tables are not supported"},
      {"a.b = 1\n", 1, "dotted keys are not supported"},
      {"a = 1 b = 2\n", 1, "unexpected text"},
      {"a = [1, 2\n\n", 3, "unterminated array"},
      {"a = 99999999999999999999\n", 1, "too large"},
      {"a = 012\n", 1, "leading zeros"},
      {"a = 1__0\n", 1, "misplaced _"},
      {"a = \"\\q\"\n", 1, "unknown escape"},
      {"a = \"\\u12\"\n", 1, "hexadecimal digits"},
      {"a = \"\\uD800\"\n", 1, "not a Unicode scalar value"},
      {"a = bare\n", 1, "strings need quotes"},
      {"\n\"\"\"k\"\"\" = 1\n", 2, "multi-line"},
      {"a = \"\"\"\nnever closed\n", 3, "unterminated multi-line string"},
      {"[t\n", 1, "expected ]"},
      {"a = \"bell\x07\"\n", 1, "control character"},
      {"= 1\n", 1, "expected a key"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    try {
      ParseToml(c.Text);
      // Reached only if the bad text was accepted; the failure is not fatal, so the remaining
      // cases still run.
      ADD_FAILURE() << "no error";
    } catch (const TTomlError& error) {
      EXPECT_EQ(error.Line, c.Line);
      EXPECT_NE(std::string(error.what()).find(c.Says), std::string::npos) << error.what();
    }
  }
}

// Nesting is bounded: 300,000 "[" (a fuzzer's or a hostile file's) are an error naming the line,
// not a stack overflow; the deepest nesting allowed still reads.
TEST(TomlReader, ArraysNestOnlySoDeep) {
  try {
    ParseToml("a = " + std::string(300000, '[') + "\n");
    ADD_FAILURE() << "no error";
  } catch (const TTomlError& error) {
    EXPECT_EQ(error.Line, 1);
    EXPECT_NE(std::string(error.what()).find("nest deeper than 32"), std::string::npos) << error.what();
  }
  const TTomlValue table = ParseToml("a = " + std::string(32, '[') + "1" + std::string(32, ']') + "\n");
  // Points into table, which must outlive the walk. After 32 steps down it has passed the
  // innermost array and rests on the 1.
  const TTomlValue* value = &table.Find("a")->Value;
  for (int depth = 0; depth < 32; ++depth) {
    ASSERT_EQ(value->Kind, TTomlKind::Array);
    ASSERT_EQ(value->Items.size(), 1u);
    value = &value->Items[0];
  }
  EXPECT_EQ(value->Integer, 1);
}

}  // namespace
}  // namespace saver
