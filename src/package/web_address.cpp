#include "package/web_address.h"

#include <cctype>
#include <cstdio>

#include "platform/shell.h"

namespace saver {
namespace {

constexpr std::string_view kSchemes[] = {"http://", "https://", "mailto:"};
constexpr std::string_view kAssumedScheme = "http://";

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

// A scheme in front of the address: letters, digits, "+", "-" and "." after a letter, then ":"
// (a drive letter among them). A host's port ("example.org:8080") is not one.
bool HasScheme(std::string_view address) {
  if (address.empty() || !std::isalpha(static_cast<unsigned char>(address[0]))) return false;
  for (size_t i = 1; i < address.size(); ++i) {
    const auto c = static_cast<unsigned char>(address[i]);
    if (c == ':') return i + 1 == address.size() || !std::isdigit(static_cast<unsigned char>(address[i + 1]));
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return false;
}

}  // namespace

std::optional<std::string> OpenableAddress(std::string_view address) {
  for (char c : address)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return std::nullopt;
  for (std::string_view scheme : kSchemes)
    if (StartsWithIgnoringCase(address, scheme))
      return address.size() > scheme.size() ? std::optional(std::string(address)) : std::nullopt;
  // A drive letter ("C:"), any other scheme, a path from the root or a share, or a backslash
  // anywhere: not a host's name.
  if (address.empty() || HasScheme(address) || address[0] == '/' || address[0] == '.' ||
      address.find('\\') != std::string_view::npos || address.find(' ') != std::string_view::npos)
    return std::nullopt;
  return std::string(kAssumedScheme) + std::string(address);
}

void OpenPackageAddress(IShell& shell, std::string_view address) {
  if (address.empty()) return;
  if (const std::optional<std::string> openable = OpenableAddress(address)) {
    shell.OpenAddress(*openable);
    return;
  }
  std::fprintf(stderr, "saver: \"%.*s\" is not a web or mail address; it is not opened\n", int(address.size()),
               address.data());
}

}  // namespace saver
