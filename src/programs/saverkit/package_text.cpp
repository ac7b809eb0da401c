/*
 * Turns stored package values into readable text and wraps package reading for the commands. The
 * text functions keep no state and return new strings. QuotedText and EffectNumbers are the two
 * forms in which FieldText in the header shows text fields.
 */
#include "programs/saverkit/package_text.h"

#include "text/windows1252.h"

namespace saver {

std::string QuotedText(std::string_view bytes) {
  std::string out = "\"";
  for (char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    switch (b) {
      case '"': out += "\\\""; continue;
      case '\\': out += "\\\\"; continue;
      case '\t': out += "\\t"; continue;
      case '\n': out += "\\n"; continue;
      case '\r': out += "\\r"; continue;
      default: break;
    }
    // Control characters, and the bytes the code page leaves unassigned, as escapes.
    if (b < 0x20 || b == 0x7F || b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04X", b);
      out += escape;
    } else {
      out += DecodeWindows1252(std::string_view(&ch, 1));
    }
  }
  return out + "\"";
}

std::string EffectNumbers(std::string_view selection) {
  std::string out = "[";
  for (size_t i = 0; i < selection.size(); ++i) {
    if (i > 0) out += ", ";
    out += std::to_string(static_cast<unsigned char>(selection[i]));
  }
  return out + "]";
}

std::string MaskExtension(uint8_t maskFormat) {
  // Any format other than 0 and 1 counts as GIF.
  return maskFormat == 0 ? ".bmp" : maskFormat == 1 ? ".png" : ".gif";
}

std::optional<TPackage> ReadPackageOrReport(const std::string& file, std::string_view command) {
  try {
    return ReadPackage(file);
  } catch (const TPackageError& error) {
    // The reason alone: the player's message box text speaks to a saver's user, not to an author.
    const std::string reason = error.what();
    // The path goes in front only when the reason does not already contain it, so it is not
    // printed twice.
    const std::string where = reason.find(file) == std::string::npos ? file + ": " : "";
    std::fprintf(stderr, "saverkit %.*s: %s%s\n", int(command.size()), command.data(), where.c_str(), reason.c_str());
    return std::nullopt;
  }
}

std::string MarkupEscaped(std::string_view text) {
  std::string out;
  // Each source character is looked at once, so an ampersand produced by an escape is not escaped
  // again; a source text of "&lt;" becomes "&amp;lt;".
  for (char c : text) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '"') out += "&quot;";
    else out += c;
  }
  return out;
}

}  // namespace saver
