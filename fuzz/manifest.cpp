// The TOML manifest saverkit builds from: arbitrary text must give a manifest or a
// TManifestError, and the TOML reader alone a value or a TTomlError.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "package/manifest.h"
#include "package/toml_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace saver;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    ParseToml(text);
  } catch (const TTomlError&) {
  }
  try {
    // Named files are looked for in an empty folder: none is found.
    ParseManifest(text, fuzz::Scratch() / "none", [](std::string_view name) -> int32_t {
      if (name == "Crossfade") return 115;
      throw std::invalid_argument("no effect is named \"" + std::string(name) + "\"");
    });
  } catch (const TManifestError&) {
  }
  return 0;
}
