/*
 * Reads a document's text in one forward pass into a tree of values and stops at the first error,
 * which carries the current line. ParseToml runs a TParser made for that one text, whose methods
 * share a position and a line number. A header line picks the table that the following key lines
 * fill; array elements recurse through ParseValue. Code that steps over a line break must also
 * count it, or later entries and errors get the wrong line.
 */
#include "package/toml_reader.h"

#include <limits>

#include "text/windows1252.h"

namespace saver {

// A linear scan; the parser refuses duplicate keys, so the first match is the only one. The
// pointer is good only until Entries changes.
const TTomlEntry* TTomlValue::Find(std::string_view key) const {
  for (const TTomlEntry& entry : Entries)
    if (entry.Key == key) return &entry;
  return nullptr;
}

std::string_view DescribeTomlKind(TTomlKind kind) {
  switch (kind) {
    case TTomlKind::String: return "a string";
    case TTomlKind::Integer: return "an integer";
    case TTomlKind::Boolean: return "a boolean";
    case TTomlKind::Array: return "an array";
    case TTomlKind::Table: return "a table";
  }
  // Reached only by a value outside the enumerators, since each case returns.
  return "a value";
}

namespace {

// The outermost array is at depth 0, so 32 levels are accepted and the 33rd is refused.
constexpr int kMaxTomlArrayNesting = 32;

// Also decides where a number's or a boolean's word ends, so "trueish" is not taken as true.
bool IsBareKeyChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// Returns -1 for a character that is no digit; ParseInteger compares the result with its base, so
// this serves all four bases.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Holds a view of the text, not a copy, so the text must outlive the parser.
class TParser {
 public:
  explicit TParser(std::string_view text) : FText(text) {}

  TTomlValue Parse() {
    TTomlValue root;
    root.Kind = TTomlKind::Table;
    root.Line = 1;
    // Keys before the first header go into the root itself. The pointer leads into root's vectors,
    // which only ParseHeader grows at that level, and its result replaces the pointer at once, so
    // no stale one is used.
    TTomlValue* current = &root;
    // A UTF-8 byte order mark is allowed before the first line.
    if (FText.substr(0, 3) == "\xEF\xBB\xBF") FPos = 3;
    while (true) {
      SkipSpaces();
      if (AtEnd()) break;
      if (AtLineEnd()) {
        EndLine();
        continue;
      }
      if (Peek() == '[')
        current = ParseHeader(root);
      else
        ParseKeyValue(*current);
      EndLine();
    }
    return root;
  }

 private:
  [[noreturn]] void Fail(const std::string& message) const { throw TTomlError(FLine, message); }
  bool AtEnd() const { return FPos >= FText.size(); }
  // Past the end this gives '\0', so lookahead needs no bounds check; a NUL in the text looks the
  // same, which is why loops ask AtEnd as well.
  char Peek(size_t ahead = 0) const { return FPos + ahead < FText.size() ? FText[FPos + ahead] : '\0'; }
  bool LooksAt(std::string_view s) const { return FText.substr(FPos, s.size()) == s; }

  void SkipSpaces() {
    while (!AtEnd() && (Peek() == ' ' || Peek() == '\t')) ++FPos;
  }
  // Spaces, a comment, then the end of a line (or of the text) must follow.
  bool AtLineEnd() {
    // Not a pure test: it moves past the blanks and the comment, so EndLine finds the position on
    // the line break itself.
    SkipSpaces();
    if (Peek() == '#') {
      while (!AtEnd() && Peek() != '\n') {
        const auto c = static_cast<unsigned char>(Peek());
        if ((c < 0x20 && c != '\t' && !(c == '\r' && Peek(1) == '\n')) || c == 0x7F)
          Fail("control character in a comment");
        ++FPos;
      }
    }
    return AtEnd() || Peek() == '\n' || (Peek() == '\r' && Peek(1) == '\n');
  }
  void EndLine() {
    if (!AtLineEnd()) Fail("unexpected text after the value; one key = value per line");
    if (AtEnd()) return;
    FPos += Peek() == '\r' ? 2 : 1;
    ++FLine;
  }
  // Inside arrays, values may spread over lines with comments between them.
  void SkipBlank() {
    while (true) {
      SkipSpaces();
      if (AtEnd()) return;
      if (Peek() == '#' || Peek() == '\n' || Peek() == '\r') {
        // After a comment the position is at a line break or the end, so only a carriage return
        // without a line feed fails here.
        if (!AtLineEnd()) Fail("stray carriage return");
        if (AtEnd()) return;
        EndLine();
        continue;
      }
      return;
    }
  }

  std::string ParseKey() {
    SkipSpaces();
    std::string key;
    if (Peek() == '"' || Peek() == '\'') {
      if (LooksAt("\"\"\"") || LooksAt("'''")) Fail("a key cannot be a multi-line string");
      key = Peek() == '"' ? ParseBasicString() : ParseLiteralString();
    } else {
      while (!AtEnd() && IsBareKeyChar(Peek())) key += FText[FPos++];
      if (key.empty()) Fail("expected a key");
    }
    SkipSpaces();
    if (Peek() == '.') Fail("dotted keys are not supported");
    return key;
  }

  TTomlValue* ParseHeader(TTomlValue& root) {
    // Names are looked up among all root entries, so a header also collides with a plain root key.
    // Only a repeated [[name]] is allowed, and only when the entry was itself made by [[name]],
    // not by name = [...]; it then appends one more table and returns it.
    const int line = FLine;
    const bool array = LooksAt("[[");
    FPos += array ? 2 : 1;
    const std::string name = ParseKey();
    if (!LooksAt(array ? "]]" : "]")) Fail(array ? "expected ]] after the table name" : "expected ] after the table name");
    FPos += array ? 2 : 1;
    for (TTomlEntry& entry : root.Entries) {
      if (entry.Key != name) continue;
      if (!array || !entry.Value.TableArray)
        Fail("[" + name + "] is already defined on line " + std::to_string(entry.Line));
      TTomlValue table;
      table.Kind = TTomlKind::Table;
      table.Line = line;
      entry.Value.Items.push_back(std::move(table));
      return &entry.Value.Items.back();
    }
    TTomlEntry entry;
    entry.Key = name;
    entry.Line = line;
    entry.Value.Line = line;
    if (array) {
      entry.Value.Kind = TTomlKind::Array;
      entry.Value.TableArray = true;
      TTomlValue table;
      table.Kind = TTomlKind::Table;
      table.Line = line;
      entry.Value.Items.push_back(std::move(table));
    } else {
      entry.Value.Kind = TTomlKind::Table;
    }
    root.Entries.push_back(std::move(entry));
    TTomlValue& added = root.Entries.back().Value;
    // Taken after the push_back, because the move into the vector changes the address.
    return array ? &added.Items.back() : &added;
  }

  void ParseKeyValue(TTomlValue& table) {
    const int line = FLine;
    std::string key = ParseKey();
    if (Peek() != '=') Fail("expected = after the key \"" + key + "\"");
    ++FPos;
    SkipSpaces();
    // Checked before the value is read, so a duplicate is reported on the key's line even if its
    // value spans several lines.
    if (const TTomlEntry* previous = table.Find(key))
      Fail("the key \"" + key + "\" is already set on line " + std::to_string(previous->Line));
    TTomlValue value = ParseValue();
    table.Entries.push_back(TTomlEntry{std::move(key), line, std::move(value)});
  }

  TTomlValue ParseValue(int depth = 0) {
    TTomlValue value;
    value.Line = FLine;
    const char c = Peek();
    if (c == '"' || c == '\'') {
      value.Kind = TTomlKind::String;
      if (LooksAt("\"\"\""))
        value.Text = ParseMultiLineString(true);
      else if (LooksAt("'''"))
        value.Text = ParseMultiLineString(false);
      else
        value.Text = c == '"' ? ParseBasicString() : ParseLiteralString();
    } else if (c == '[') {
      // A manifest's values nest two deep; a limit keeps hostile nesting from exhausting the stack.
      if (depth >= kMaxTomlArrayNesting)
        Fail("arrays nest deeper than " + std::to_string(kMaxTomlArrayNesting) + " levels");
      value.Kind = TTomlKind::Array;
      ++FPos;
      while (true) {
        // Blanks are skipped before the closing bracket is tested, so an empty array and a comma
        // after the last element are both accepted.
        SkipBlank();
        if (AtEnd()) Fail("unterminated array");
        if (Peek() == ']') break;
        value.Items.push_back(ParseValue(depth + 1));
        SkipBlank();
        if (AtEnd()) Fail("unterminated array");
        if (Peek() == ',') {
          ++FPos;
          continue;
        }
        if (Peek() != ']') Fail("expected , or ] in the array");
      }
      ++FPos;
    } else if (c == '{') {
      Fail("inline tables are not supported");
    } else if (LooksAt("true") && !IsBareKeyChar(Peek(4))) {
      value.Kind = TTomlKind::Boolean;
      value.Boolean = true;
      FPos += 4;
    } else if (LooksAt("false") && !IsBareKeyChar(Peek(5))) {
      value.Kind = TTomlKind::Boolean;
      FPos += 5;
    } else {
      value.Kind = TTomlKind::Integer;
      // Any other word ends up here too, and ParseInteger words the error for unquoted text,
      // floats and dates.
      value.Integer = ParseInteger();
    }
    return value;
  }

  // Takes the whole word first, so that messages can quote it, then checks it digit by digit.
  int64_t ParseInteger() {
    std::string token;
    while (!AtEnd() && (IsBareKeyChar(Peek()) || Peek() == '+' || Peek() == '.' || Peek() == ':')) token += FText[FPos++];
    if (token.empty()) Fail("expected a value");
    size_t i = 0;
    bool negative = false;
    if (token[0] == '+' || token[0] == '-') {
      negative = token[0] == '-';
      i = 1;
    }
    int base = 10;
    if (token.size() > i + 1 && token[i] == '0' && (token[i + 1] == 'x' || token[i + 1] == 'o' || token[i + 1] == 'b')) {
      if (i != 0) Fail("a hexadecimal, octal or binary integer takes no sign");
      base = token[i + 1] == 'x' ? 16 : token[i + 1] == 'o' ? 8 : 2;
      i += 2;
    }
    // The sign or the base prefix is gone by now: "0x1F" leaves "1F" and "-12" leaves "12".
    const std::string_view digits = std::string_view(token).substr(i);
    if (digits.empty()) Fail("\"" + token + "\" is not an integer");
    if (base == 10 && digits.size() > 1 && digits[0] == '0') Fail("leading zeros are not allowed in \"" + token + "\"");
    // The largest magnitude is one more than the largest positive value (for the minimum).
    const uint64_t limit = uint64_t(std::numeric_limits<int64_t>::max()) + (negative ? 1 : 0);
    uint64_t magnitude = 0;
    bool lastWasDigit = false;
    for (char d : digits) {
      // An underscore must stand between digits: "1_000" passes, while "_1" and "1__0" fail here
      // and "1_" fails after the loop.
      if (d == '_') {
        if (!lastWasDigit) Fail("misplaced _ in \"" + token + "\"");
        lastWasDigit = false;
        continue;
      }
      const int v = HexDigit(d);
      if (v < 0 || v >= base) {
        if (d == '.' || d == 'e' || d == 'E' || d == ':' || d == '-' || token == "inf" || token == "nan")
          Fail("\"" + token + "\": floats and dates are not supported");
        Fail("\"" + token + "\" is not a value (strings need quotes)");
      }
      // Tests before multiplying, so magnitude cannot wrap. With the limit 9223372036854775807 and
      // 922337203685477580 read so far, a 7 still fits, but an 8 lowers the quotient to ...579 and
      // is refused.
      if (magnitude > (limit - uint64_t(v)) / uint64_t(base)) Fail("\"" + token + "\" is too large");
      magnitude = magnitude * uint64_t(base) + uint64_t(v);
      lastWasDigit = true;
    }
    if (!lastWasDigit) Fail("misplaced _ in \"" + token + "\"");
    // Negating while unsigned avoids signed overflow for the minimum, whose magnitude of 2^63 has
    // no positive int64_t.
    return negative ? int64_t(0 - magnitude) : int64_t(magnitude);
  }

  void CheckTextChar(unsigned char c, bool allowNewline) const {
    if ((c < 0x20 && c != '\t' && !(allowNewline && (c == '\n' || c == '\r'))) || c == 0x7F)
      Fail(c == '\n' ? "unterminated string" : "control character in a string; use an escape");
  }

  void AppendEscape(std::string& text) {
    ++FPos;  // the backslash
    // At the end of the text this is '\0', which falls to the default case and fails.
    const char e = Peek();
    ++FPos;
    switch (e) {
      case 'b': text += '\b'; return;
      case 't': text += '\t'; return;
      case 'n': text += '\n'; return;
      case 'f': text += '\f'; return;
      case 'r': text += '\r'; return;
      case 'e': text += '\x1B'; return;
      case '"': text += '"'; return;
      case '\\': text += '\\'; return;
      case 'u':
      case 'U': {
        const int count = e == 'u' ? 4 : 8;
        char32_t c = 0;
        for (int k = 0; k < count; ++k) {
          const int v = HexDigit(Peek());
          if (v < 0) Fail(std::string("\\") + e + " needs " + std::to_string(count) + " hexadecimal digits");
          // Eight hexadecimal digits fill exactly 32 bits, so c cannot overflow before the range
          // check. Surrogates are refused even in pairs.
          c = c * 16 + char32_t(v);
          ++FPos;
        }
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) Fail("\\" + std::string(1, e) + " escape is not a Unicode scalar value");
        AppendUtf8(text, c);
        return;
      }
      default: Fail(std::string("unknown escape \\") + (e ? std::string(1, e) : std::string()));
    }
  }

  std::string ParseBasicString() {
    ++FPos;
    std::string text;
    while (true) {
      if (AtEnd()) Fail("unterminated string");
      const char c = Peek();
      if (c == '"') break;
      if (c == '\\') {
        AppendEscape(text);
        continue;
      }
      // A raw line feed fails here, so a single-line string never crosses a line and FLine needs
      // no update.
      CheckTextChar(static_cast<unsigned char>(c), false);
      text += c;
      ++FPos;
    }
    ++FPos;
    return text;
  }

  std::string ParseLiteralString() {
    ++FPos;
    std::string text;
    while (true) {
      if (AtEnd()) Fail("unterminated string");
      const char c = Peek();
      if (c == '\'') break;
      CheckTextChar(static_cast<unsigned char>(c), false);
      text += c;
      ++FPos;
    }
    ++FPos;
    return text;
  }

  std::string ParseMultiLineString(bool basic) {
    const char quote = basic ? '"' : '\'';
    const std::string delimiter(3, quote);
    FPos += 3;
    // A line break right after the opening quotes is not part of the text.
    if (LooksAt("\r\n")) {
      FPos += 2;
      ++FLine;
    } else if (LooksAt("\n")) {
      ++FPos;
      ++FLine;
    }
    std::string text;
    while (true) {
      if (AtEnd()) Fail("unterminated multi-line string");
      if (LooksAt(delimiter)) {
        // Up to two quotes right before the closing three belong to the text.
        size_t extra = 0;
        while (extra < 2 && Peek(3 + extra) == quote) ++extra;
        text.append(extra, quote);
        // Five quotes in a row add two to the text and advance by five; a sixth is left over for
        // the caller to refuse.
        FPos += 3 + extra;
        return text;
      }
      const char c = Peek();
      if (basic && c == '\\') {
        // A backslash at the end of a line joins the lines, dropping the blanks between.
        size_t look = FPos + 1;
        while (look < FText.size() && (FText[look] == ' ' || FText[look] == '\t')) ++look;
        // A backslash followed by blanks but no line break falls through to AppendEscape, which
        // refuses it as an unknown escape.
        if (look < FText.size() && (FText[look] == '\n' || FText[look] == '\r')) {
          FPos = look;
          while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r')) {
            if (Peek() == '\n') ++FLine;
            ++FPos;
          }
          continue;
        }
        AppendEscape(text);
        continue;
      }
      CheckTextChar(static_cast<unsigned char>(c), true);
      if (c == '\r' && Peek(1) != '\n') Fail("stray carriage return in a string");
      if (c == '\n') ++FLine;
      // Line breaks inside the text stay as written, so "\r\n" is not reduced to "\n".
      text += c;
      ++FPos;
    }
  }

  std::string_view FText;
  size_t FPos = 0;
  int FLine = 1;
};

}  // namespace

TTomlValue ParseToml(std::string_view text) { return TParser(text).Parse(); }

}  // namespace saver
