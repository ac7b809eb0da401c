// picture_probe OUTDIR FILE... : decodes pictures with the Windows readers and writes what they
// give, so that the wine tests compare it with the Linux readers pixel for pixel.
//   FILE         LoadPicture        -> OUTDIR/<name>.bmp
//   FILE@WxH     LoadPictureForTarget with a W x H target -> OUTDIR/<name>@WxH.bmp
//   a .gif FILE  also every frame of TGifAnimation -> OUTDIR/<name>.frame<i>.bmp
// Each result is a 32-bit bitmap that keeps the alpha byte (a V4 header with an alpha mask). One
// line per result goes to the standard output: its file name, size and what else the reader told
// (the full size; a GIF's loop flag, delays and transparent colours). The exit status is 1 when
// any file could not be decoded; the others are still written.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "backends/win32/wic_decoders.h"
#include "pictures/gif_animation.h"
#include "pictures/picture_reader.h"

namespace {

using namespace saver;

void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

void SaveBmp32(const TBitmap32& bitmap, const std::filesystem::path& path) {
  const uint32_t w = uint32_t(bitmap.Width()), h = uint32_t(bitmap.Height());
  constexpr uint32_t kHeaders = 14 + 108;
  std::vector<uint8_t> out{'B', 'M'};
  Put32(out, kHeaders + w * h * 4);
  Put32(out, 0);
  Put32(out, kHeaders);
  Put32(out, 108);  // BITMAPV4HEADER
  Put32(out, w);
  Put32(out, uint32_t(-int32_t(h)));  // top-down, as TBitmap32 keeps its rows
  Put16(out, 1);
  Put16(out, 32);
  Put32(out, 3);  // BI_BITFIELDS
  Put32(out, w * h * 4);
  Put32(out, 2835);
  Put32(out, 2835);
  Put32(out, 0);
  Put32(out, 0);
  for (uint32_t mask : {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u}) Put32(out, mask);
  Put32(out, 0x73524742);  // 'sRGB'
  out.resize(kHeaders, 0);  // end points and gamma, unused
  for (uint32_t y = 0; y < h; ++y) {
    const TColor32* row = bitmap.ScanLine(int32_t(y));
    for (uint32_t x = 0; x < w; ++x) Put32(out, row[x]);
  }
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size())))
    throw std::runtime_error("cannot write " + path.string());
}

std::string SizeText(int32_t w, int32_t h) { return std::to_string(w) + "x" + std::to_string(h); }

void Probe(const std::filesystem::path& folder, const std::string& argument) {
  // FILE@WxH asks for a decode for a target of that size.
  const size_t at = argument.rfind('@');
  int32_t targetW = 0, targetH = 0;
  std::string path = argument;
  if (at != std::string::npos && std::sscanf(argument.c_str() + at + 1, "%dx%d", &targetW, &targetH) == 2) {
    path = argument.substr(0, at);
  }
  const std::string name = std::filesystem::path(argument).filename().string();
  TPictureSize full;
  const TBitmap32 picture = LoadPictureForTarget(path, targetW, targetH, full);
  SaveBmp32(picture, folder / (name + ".bmp"));
  std::printf("%s.bmp %s full %s\n", name.c_str(), SizeText(picture.Width(), picture.Height()).c_str(),
              SizeText(full.Width, full.Height).c_str());

  if (targetW != 0 || std::filesystem::path(path).extension() != ".gif") return;
  const TGifAnimation gif(path);
  std::printf("%s frames %d loops %d transparent %d\n", name.c_str(), gif.FrameCount(), int(gif.Loops()),
              int(gif.Transparent()));
  for (int32_t i = 0; i < gif.FrameCount(); ++i) {
    const TBitmap32 frame = gif.Frame(i);
    const std::string file = name + ".frame" + std::to_string(i) + ".bmp";
    SaveBmp32(frame, folder / file);
    std::printf("%s %s delay %d transparent %lld\n", file.c_str(), SizeText(frame.Width(), frame.Height()).c_str(),
                gif.Delay(i), static_cast<long long>(gif.TransparentColor(i)));
  }
}

}  // namespace

int main(int argc, char** argv) {
  saver::SetPictureDecoders(&saver::kWicPictureDecoders);
  if (argc < 3) {
    std::fprintf(stderr, "usage: picture_probe OUTDIR FILE[@WxH]...\n");
    return 2;
  }
  int status = 0;
  for (int i = 2; i < argc; ++i) {
    try {
      Probe(argv[1], argv[i]);
    } catch (const std::exception& e) {
      std::printf("%s error %s\n", std::filesystem::path(argv[i]).filename().string().c_str(), e.what());
      status = 1;
    }
  }
  std::fflush(stdout);
  return status;
}
