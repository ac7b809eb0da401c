// The per-user settings file: any text parses (lines it cannot understand are skipped), and what
// is parsed writes back to text that parses to the same settings.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "backends/posix/settings_file_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace saver;
  TSettingsTree tree;
  ParseSettingsText(std::string_view(reinterpret_cast<const char*>(data), size), tree);
  const std::string text = FormatSettingsText(tree);
  TSettingsTree again;
  if (ParseSettingsText(text, again) != 0 || FormatSettingsText(again) != text) __builtin_trap();
  return 0;
}
