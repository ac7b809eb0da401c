#pragma once
// What the whole-program tests on the headless back end share: a folder of their own with a work
// folder and a stand-in player file, a manifest to fill, savers built from it, a headless platform
// over an in-memory settings store, and small hand-made files (bitmaps, AVI heads).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "backends/headless/headless_platform.h"
#include "package/package_writer.h"
#include "settings/memory_settings_store.h"
#include "support/temp_folder.h"
#include "support/video_heads.h"

namespace saver::testing {

inline std::string Le32(uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }

// A 24-bit Windows bitmap of one colour (0xRRGGBB), `width` x `height`.
inline std::string BmpBytes(uint32_t rgb, int32_t width, int32_t height) {
  const uint32_t stride = (uint32_t(width) * 3 + 3) / 4 * 4;
  std::string row;
  for (int32_t x = 0; x < width; ++x) row += std::string{char(rgb), char(rgb >> 8), char(rgb >> 16)};
  row.resize(stride, '\0');
  std::string pixels;
  for (int32_t y = 0; y < height; ++y) pixels += row;
  std::string bmp = "BM" + Le32(uint32_t(54 + pixels.size())) + Le32(0) + Le32(54) + Le32(40) + Le32(uint32_t(width)) +
                    Le32(uint32_t(height));
  return bmp + std::string("\x01\x00\x18\x00", 4) + Le32(0) + Le32(uint32_t(pixels.size())) + Le32(2835) +
         Le32(2835) + Le32(0) + Le32(0) + pixels;
}

// The head of an AVI file: its main header says `frames` frames of 40 ms at width x height.
inline std::string AviHead(uint32_t frames, uint32_t width, uint32_t height) {
  const std::string avih = Le32(40000) + Le32(0) + Le32(0) + Le32(0) + Le32(frames) + Le32(0) + Le32(1) + Le32(0) +
                           Le32(width) + Le32(height) + std::string(16, '\0');
  const std::string hdrl = "hdrlavih" + Le32(uint32_t(avih.size())) + avih;
  const std::string riff = "AVI LIST" + Le32(uint32_t(hdrl.size())) + hdrl;
  return "RIFF" + Le32(uint32_t(riff.size())) + riff;
}

inline void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

class TSaverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(Dir / "work");
    Player = Dir / "player";
    WriteBytes(Player, std::string(4096, '\x7f'));
    Manifest = DefaultManifest();
  }

  // A picture item from a file of the test's folder.
  void AddItem(const std::string& file, const std::string& ext, int32_t sizeMode = -1, int32_t duration = -1) {
    TManifestPicture item;
    item.File.Path = Dir / file;
    item.Entry = DefaultPictureEntry();
    item.Entry.Ext = ext;
    item.Entry.SizeMode = sizeMode;
    item.Entry.Duration = duration;
    Manifest.Pictures.push_back(item);
  }

  // The saver of the manifest, as `name` in the test's folder.
  std::filesystem::path Build(const std::string& name) {
    const std::filesystem::path out = Dir / name;
    BuildSaver(Manifest, Player, out);
    return out;
  }

  // A fresh headless platform whose work folder is the test's and whose settings are Store;
  // with `fonts`, text is drawn (captions).
  THeadlessPlatform& NewPlatform(bool fonts = false) {
    THeadlessOptions options;
    options.WorkFolder = (Dir / "work").string();
    options.Fonts = fonts;
    Platform = std::make_unique<THeadlessPlatform>(options);
    Platform->Services().Settings = &Store;
    return *Platform;
  }

  bool WorkFileExists(const std::string& name) const { return std::filesystem::exists(Dir / "work" / name); }

  TTempFolder Folder{"saver-run-"};
  std::filesystem::path Dir = Folder.Path();
  std::filesystem::path Player;
  TManifest Manifest;
  TMemorySettingsStore Store;
  std::unique_ptr<THeadlessPlatform> Platform;
};

}  // namespace saver::testing
