// The caption translation table a package carries: any text loads, and a caption looks up to
// its translation or to itself.
#include <cstddef>
#include <cstdint>
#include <string>

#include "settings/translations.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace saver;
  const std::string table(reinterpret_cast<const char*>(data), size);
  TTranslations t;
  t.LoadTranslations(table, kTranslationSection);
  for (const char* caption : {"&About", "Close", "Seconds", ""}) t.Translate(caption);
  const size_t count = t.Count();
  t.FreeTranslations();
  if (t.Count() != 0 || count > size) __builtin_trap();
  return 0;
}
