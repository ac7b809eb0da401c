#pragma once
// A reader for the part of TOML that package manifests use: tables, arrays of tables, basic and
// literal strings (single- and multi-line, escapes including \uXXXX), integers (decimal,
// hexadecimal, octal, binary), booleans, arrays and comments. Every value keeps the line it
// starts on, so a manifest can point at the line of a wrong value. Floats, dates, inline tables
// and dotted keys are refused with an error naming their line.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace saver {

class TTomlError : public std::runtime_error {
 public:
  TTomlError(int line, const std::string& message) : std::runtime_error(message), Line(line) {}
  int Line;
};

enum class TTomlKind { String, Integer, Boolean, Array, Table };

struct TTomlEntry;

struct TTomlValue {
  TTomlKind Kind = TTomlKind::Table;
  int Line = 0;
  std::string Text;  // String, as UTF-8
  int64_t Integer = 0;
  bool Boolean = false;
  std::vector<TTomlValue> Items;    // Array
  std::vector<TTomlEntry> Entries;  // Table, in the order written
  bool TableArray = false;          // an array made of [[name]] tables

  const TTomlEntry* Find(std::string_view key) const;
};

struct TTomlEntry {
  std::string Key;
  int Line = 0;
  TTomlValue Value;
};

// Kind names for messages: "a string", "an integer", ...
std::string_view DescribeTomlKind(TTomlKind kind);

// Parses a whole document into its root table. Throws TTomlError.
TTomlValue ParseToml(std::string_view text);

}  // namespace saver
