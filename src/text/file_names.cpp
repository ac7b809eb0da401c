#include "text/file_names.h"

namespace saver {
namespace {

// UTF-8 to code points; each malformed sequence gives one U+FFFD.
std::u32string DecodeUtf8Lenient(std::string_view utf8) {
  constexpr char32_t kReplacement = 0xFFFD;
  constexpr char32_t kShortest[4] = {0, 0x80, 0x800, 0x10000};
  std::u32string out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const int extra = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0) {
      out += kReplacement;
      ++i;
      continue;
    }
    char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
    size_t k = 1;
    for (; k <= size_t(extra) && i + k < utf8.size(); ++k) {
      const auto next = static_cast<unsigned char>(utf8[i + k]);
      if ((next & 0xC0) != 0x80) break;
      c = c << 6 | (next & 0x3F);
    }
    if (k <= size_t(extra)) {
      out += kReplacement;  // cut short: the bytes read so far are one bad character
      i += k;
      continue;
    }
    const bool valid = c >= kShortest[extra] && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
    out += valid ? c : kReplacement;
    i += k;
  }
  return out;
}

// Byte paths (POSIX systems) take the name's bytes as they are; wide ones (Windows) its code
// points. Both are compiled everywhere; the path's own character type picks one.
[[maybe_unused]] std::filesystem::path MakePath(std::string_view utf8, char) { return std::filesystem::path(std::string(utf8)); }
[[maybe_unused]] std::filesystem::path MakePath(std::string_view utf8, wchar_t) {
  return std::filesystem::path(DecodeUtf8Lenient(utf8));
}

[[maybe_unused]] std::string NameOf(const std::filesystem::path&, const std::string& native) { return native; }
[[maybe_unused]] std::string NameOf(const std::filesystem::path& path, const std::wstring&) {
  try {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
  } catch (const std::exception&) {
    // A name with a lone surrogate has no UTF-8 form.
    return {};
  }
}

}  // namespace

std::filesystem::path PathFromUtf8(std::string_view utf8) {
  return MakePath(utf8, std::filesystem::path::value_type{});
}

std::string Utf8FromPath(const std::filesystem::path& path) { return NameOf(path, path.native()); }

void RemoveFileQuietly(std::string_view utf8) {
  if (utf8.empty()) return;
  std::error_code ignored;
  std::filesystem::remove(PathFromUtf8(utf8), ignored);
}

}  // namespace saver
