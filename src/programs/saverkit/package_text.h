#pragma once
// Package values as text for people and for manifests. Texts are shown as TOML basic strings
// (Windows-1252 decoded, control characters escaped), which read well and go back into a
// manifest byte for byte.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "package/package_reader.h"
#include "package/package_records.h"

namespace saver {

// A text as a TOML basic string.
std::string QuotedText(std::string_view bytes);
// An effect selection as a TOML array of effect numbers: [1, 5, 120].
std::string EffectNumbers(std::string_view selection);
// A text inside HTML or XML markup (an element's text or a quoted attribute): & < > " escaped.
std::string MarkupEscaped(std::string_view text);
// The file extension a mask of this MaskFormat is written with.
std::string MaskExtension(uint8_t maskFormat);

enum class TValueStyle { Summary, Manifest };

// One field's value as a TOML value. Flags are true/false in a manifest, their stored byte in a
// summary; colours are hexadecimal; effect selections are lists of numbers.
template <class TRecord>
std::string FieldText(const TRecord& record, const TRecordField<TRecord>& field,
                      TValueStyle style = TValueStyle::Summary) {
  if (IsTextKind(field.Kind)) {
    const std::string& text = record.*field.Text;
    return field.Name == "EffectSelection" ? EffectNumbers(text) : QuotedText(text);
  }
  const int64_t value = GetNumber(record, field);
  if (field.Kind == TFieldKind::Flag && style == TValueStyle::Manifest) return value ? "true" : "false";
  if (field.Kind == TFieldKind::Int32 && field.Name.find("Color") != std::string_view::npos && value >= 0) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08llX", static_cast<unsigned long long>(value));
    return hex;
  }
  return std::to_string(value);
}

// Reads a package; on failure prints the package message and why, and returns nothing.
std::optional<TPackage> ReadPackageOrReport(const std::string& file, std::string_view command);

}  // namespace saver
