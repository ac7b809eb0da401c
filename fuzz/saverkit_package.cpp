// saverkit's inspect (as text and as JSON) and extract on arbitrary bytes taken for a saver. A
// bad package must end in the commands' failure status, never in a crash.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "backends/codecs/library_decoders.h"
#include "fuzz_support.h"
#include "programs/saverkit/saverkit_commands.h"

namespace saver {

std::filesystem::path SaverkitPath() { return "/proc/self/exe"; }

}  // namespace saver

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  saver::SetPictureDecoders(&saver::kLibraryPictureDecoders);
  // The listings go nowhere; libFuzzer reports on standard error.
  return std::freopen("/dev/null", "w", stdout) ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace saver;
  const std::string path = fuzz::WriteInput(data, size, "saver");
  const std::string out = fuzz::FreshFolder("extracted").string();
  try {
    kInspectCommand.Run({path});
    kInspectCommand.Run({path, "--json"});
    kExtractCommand.Run({path, out});
  } catch (const TUsageError&) {
    __builtin_trap();  // the arguments are right: only the file is bad
  } catch (const std::exception&) {
    // The tool reports a failure with status 1.
  }
  return 0;
}
