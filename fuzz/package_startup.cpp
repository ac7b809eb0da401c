// The package at the end of a program file, read as the player reads it at start-up (the tail,
// the texts, the four directories, through the reader's one sequence) and every item then copied out to a work file as the show
// does. Bad bytes must end in TPackageError, or in an item that fails to copy, never anything else.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "package/item_access.h"
#include "package/package_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace saver;
  const std::string path = fuzz::WriteInput(data, size, "saver");
  TPackage package;
  try {
    package = ReadPackage(path);
  } catch (const TPackageError&) {
    return 0;
  }
  const std::string work = (fuzz::FreshFolder("work") / "item").string();
  ExtractItem(package, PreviewSource(package), work);
  ExtractItem(package, BannerSource(package), work);
  ExtractItem(package, ExitBannerSource(package), work);
  ExtractItem(package, LogoSource(package), work);
  ExtractItem(package, BackgroundSource(package), work);
  ExtractItem(package, FlashSource(package), work);
  for (const TSCPictureEntry& entry : package.Pictures) ExtractItem(package, PictureSource(package, entry), work);
  for (const TSCMaskEntry& entry : package.Masks) ExtractItem(package, MaskSource(package, entry), work);
  for (const TSCSoundEntry& entry : package.EnterSounds) ExtractItem(package, EnterSoundSource(package, entry), work);
  for (const TSCMusicEntry& entry : package.Music) ExtractItem(package, MusicSource(package, entry), work);
  return 0;
}
