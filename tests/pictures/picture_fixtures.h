#pragma once
// Small picture files made in the tests: BMP and ICO bytes written by hand, JPEG, GIF and TIFF
// through the libraries' own writers, PNG through SavePng.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <tiffio.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "backends/codecs/png_file.h"
#include "draw/bitmap32.h"

namespace saver::testing {

namespace fs = std::filesystem;
using TBytes = std::vector<uint8_t>;

// A folder of its own for every test.
class PictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = "pictures_" + std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name)
      if (c == '/') c = '_';
    FDir = fs::path(::testing::TempDir()) / name;
    fs::remove_all(FDir);
    fs::create_directories(FDir);
  }
  void TearDown() override { fs::remove_all(FDir); }
  std::string PathOf(const std::string& name) const { return (FDir / name).string(); }
  std::string Write(const std::string& name, const TBytes& bytes) const {
    const std::string path = PathOf(name);
    // A new file each time: rewriting one in place makes some file systems flush it on close.
    fs::remove(path);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                               std::streamsize(bytes.size()));
    return path;
  }
  fs::path FDir;
};

inline TBytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return TBytes(std::istreambuf_iterator<char>(in), {});
}

inline void Put16(TBytes& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
inline void Put32(TBytes& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
inline void Append(TBytes& b, const TBytes& more) { b.insert(b.end(), more.begin(), more.end()); }

inline TBitmap32 MakeBitmap(int32_t w, int32_t h, const std::vector<TColor32>& pixels) {
  TBitmap32 b(w, h);
  for (int32_t i = 0; i < w * h; ++i) b.Bits()[i] = pixels[size_t(i)];
  return b;
}

// Every pixel as eight hex digits, row by row: a failed comparison shows where.
inline std::string Dump(const TBitmap32& b) {
  std::string s = std::to_string(b.Width()) + "x" + std::to_string(b.Height());
  char cell[12];
  for (int32_t y = 0; y < b.Height(); ++y) {
    s += "\n";
    for (int32_t x = 0; x < b.Width(); ++x) {
      std::snprintf(cell, sizeof cell, " %08X", b.Pixel(x, y));
      s += cell;
    }
  }
  return s;
}

// Mean absolute difference per channel (blue, green, red) over two bitmaps of one size.
inline double MeanAbsDiff(const TBitmap32& a, const TBitmap32& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return 1e9;
  uint64_t sum = 0;
  const size_t n = size_t(a.Width()) * size_t(a.Height());
  for (size_t i = 0; i < n; ++i)
    for (int shift = 0; shift < 24; shift += 8)
      sum += uint64_t(std::abs(int((a.Bits()[i] >> shift) & 0xFF) - int((b.Bits()[i] >> shift) & 0xFF)));
  return double(sum) / double(n * 3);
}

// ---- BMP ----

// Rows of stored bytes, each padded to a multiple of 4.
inline TBytes PadRows(const std::vector<TBytes>& rows) {
  TBytes out;
  for (const TBytes& r : rows) {
    Append(out, r);
    out.resize(out.size() + (4 - r.size() % 4) % 4, 0);
  }
  return out;
}

struct TDibSpec {
  uint32_t HeaderSize = 40;  // 12 (OS/2 core), 40, 56, 108 or 124
  int32_t Width = 0;
  int32_t Height = 0;  // negative: top-down
  uint16_t BitCount = 24;
  uint32_t Compression = 0;
  std::vector<TColor32> Palette;
  uint32_t ColorsUsed = 0;
  std::vector<uint32_t> Masks;  // inside a V3+ header, after a 40-byte one
  TBytes Pixels;                // as stored: padded rows, or the RLE stream
};

// Header, masks and palette (no file header, no pixels).
inline TBytes DibHeader(const TDibSpec& s) {
  TBytes b;
  Put32(b, s.HeaderSize);
  if (s.HeaderSize == 12) {
    Put16(b, uint32_t(s.Width));
    Put16(b, uint32_t(s.Height));
    Put16(b, 1);
    Put16(b, s.BitCount);
  } else {
    Put32(b, uint32_t(s.Width));
    Put32(b, uint32_t(s.Height));
    Put16(b, 1);
    Put16(b, s.BitCount);
    Put32(b, s.Compression);
    Put32(b, uint32_t(s.Pixels.size()));
    Put32(b, 2835);
    Put32(b, 2835);
    Put32(b, s.ColorsUsed);
    Put32(b, 0);
    if (s.HeaderSize > 40) {
      for (size_t i = 0; i < 4; ++i) Put32(b, i < s.Masks.size() ? s.Masks[i] : 0);
      b.resize(s.HeaderSize, 0);  // colour space fields, all 0
    } else {
      for (uint32_t m : s.Masks) Put32(b, m);
    }
  }
  for (TColor32 c : s.Palette) {
    b.push_back(BlueComponent(c));
    b.push_back(GreenComponent(c));
    b.push_back(RedComponent(c));
    if (s.HeaderSize != 12) b.push_back(0);
  }
  return b;
}

inline TBytes BmpFile(const TDibSpec& s, bool zeroOffset = false) {
  const TBytes dib = DibHeader(s);
  TBytes b{'B', 'M'};
  Put32(b, uint32_t(14 + dib.size() + s.Pixels.size()));
  Put32(b, 0);
  Put32(b, zeroOffset ? 0 : uint32_t(14 + dib.size()));
  Append(b, dib);
  Append(b, s.Pixels);
  return b;
}

// ---- ICO ----

struct TIcoImage {
  TBytes Data;          // a DIB (double height, AND mask after the pixels) or a PNG file
  uint8_t Width = 0;    // as the directory claims it
  uint8_t Height = 0;
  uint16_t BitCount = 0;
};

inline TBytes IcoFile(const std::vector<TIcoImage>& images) {
  TBytes b;
  Put16(b, 0);
  Put16(b, 1);
  Put16(b, uint32_t(images.size()));
  uint32_t offset = uint32_t(6 + 16 * images.size());
  for (const TIcoImage& i : images) {
    b.push_back(i.Width);
    b.push_back(i.Height);
    b.push_back(0);
    b.push_back(0);
    Put16(b, 1);
    Put16(b, i.BitCount);
    Put32(b, uint32_t(i.Data.size()));
    Put32(b, offset);
    offset += uint32_t(i.Data.size());
  }
  for (const TIcoImage& i : images) Append(b, i.Data);
  return b;
}

// An icon's DIB: `spec` describes the colour image (its real height); `mask` holds the AND mask's
// rows, bottom row first (unpadded bytes; empty leaves the mask out).
inline TBytes IconDib(TDibSpec spec, const std::vector<TBytes>& mask) {
  spec.Height *= 2;
  TBytes b = DibHeader(spec);
  Append(b, spec.Pixels);
  if (!mask.empty()) Append(b, PadRows(mask));
  return b;
}

// ---- JPEG ----

// Writes a JPEG with libjpeg's compressor: `components` 1 (grey: the blue byte), 3 (RGB) or 4
// (CMYK: the bytes of each pixel B, G, R, A taken as C, M, Y, K).
inline void WriteJpeg(const std::string& path, const TBitmap32& b, int quality, int components = 3,
                      bool progressive = false) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  jpeg_stdio_dest(&c, f);
  c.image_width = JDIMENSION(b.Width());
  c.image_height = JDIMENSION(b.Height());
  c.input_components = components;
  c.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_EXT_BGRX : JCS_CMYK;
  if (components == 3) c.input_components = 4;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  if (progressive) jpeg_simple_progression(&c);
  jpeg_start_compress(&c, TRUE);
  std::vector<uint8_t> row(size_t(b.Width()) * 4);
  while (c.next_scanline < c.image_height) {
    const TColor32* src = b.ScanLine(int32_t(c.next_scanline));
    for (int32_t x = 0; x < b.Width(); ++x) {
      if (components == 1) row[size_t(x)] = BlueComponent(src[x]);
      else std::memcpy(&row[size_t(x) * 4], &src[x], 4);
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&c, rows, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::fclose(f);
}

// A smooth picture with some texture: gradients, a few soft shapes and light noise.
inline TBitmap32 PhotoLike(int32_t w, int32_t h, uint32_t seed = 7) {
  TBitmap32 b(w, h);
  uint32_t state = seed;
  for (int32_t y = 0; y < h; ++y) {
    TColor32* row = b.ScanLine(y);
    for (int32_t x = 0; x < w; ++x) {
      state = state * 1664525u + 1013904223u;
      const int noise = int(state >> 28) - 8;
      auto clamp = [](int v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); };
      const int dx = x - w / 3, dy = y - h / 2;
      const int spot = (dx * dx + dy * dy) < (h * h / 16) ? 60 : 0;
      row[x] = Color32(clamp(40 + 180 * x / w + noise + spot), clamp(30 + 200 * y / h + noise),
                       clamp(200 - 150 * (x + y) / (w + h) + noise - spot));
    }
  }
  return b;
}

// ---- GIF ----

struct TGifFrameSpec {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  std::vector<uint8_t> Indices;  // Width x Height, rows top to bottom
  int Disposal = DISPOSAL_UNSPECIFIED;
  int Delay = 0;  // hundredths of a second
  int Transparent = NO_TRANSPARENT_COLOR;
  bool Interlaced = false;
  std::vector<TColor32> LocalMap;
  bool WriteGcb = true;
};

struct TGifSpec {
  int Width = 0, Height = 0;
  std::vector<TColor32> GlobalMap;
  int Background = 0;
  std::string LoopName;  // "NETSCAPE2.0", "ANIMEXTS1.0" or empty
  std::vector<TGifFrameSpec> Frames;
};

inline ColorMapObject* MakeMap(const std::vector<TColor32>& colours) {
  if (colours.empty()) return nullptr;
  int size = 2;
  while (size < int(colours.size())) size *= 2;
  std::vector<GifColorType> c(size_t(size), GifColorType{0, 0, 0});
  for (size_t i = 0; i < colours.size(); ++i)
    c[i] = GifColorType{RedComponent(colours[i]), GreenComponent(colours[i]), BlueComponent(colours[i])};
  return GifMakeMapObject(size, c.data());
}

inline void WriteGif(const std::string& path, const TGifSpec& spec) {
  int error = 0;
  GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
  ASSERT_NE(gif, nullptr);
  EGifSetGifVersion(gif, true);
  ColorMapObject* global = MakeMap(spec.GlobalMap);
  ASSERT_EQ(EGifPutScreenDesc(gif, spec.Width, spec.Height, 8, spec.Background, global), GIF_OK);
  if (!spec.LoopName.empty()) {
    EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE);
    EGifPutExtensionBlock(gif, 11, spec.LoopName.c_str());
    const unsigned char params[3] = {1, 0, 0};
    EGifPutExtensionBlock(gif, 3, params);
    EGifPutExtensionTrailer(gif);
  }
  for (const TGifFrameSpec& f : spec.Frames) {
    if (f.WriteGcb) {
      GraphicsControlBlock gcb{f.Disposal, false, f.Delay, f.Transparent};
      GifByteType ext[4];
      const size_t len = EGifGCBToExtension(&gcb, ext);
      EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(len), ext);
    }
    ColorMapObject* local = MakeMap(f.LocalMap);
    // giflib 5.2 drops, without freeing, the copy of the previous frame's table when a frame
    // has none of its own.
    if (!local && gif->Image.ColorMap) {
      GifFreeMapObject(gif->Image.ColorMap);
      gif->Image.ColorMap = nullptr;
    }
    ASSERT_EQ(EGifPutImageDesc(gif, f.Left, f.Top, f.Width, f.Height, f.Interlaced, local), GIF_OK);
    std::vector<int> order;
    if (f.Interlaced) {
      const int offsets[4] = {0, 4, 2, 1}, jumps[4] = {8, 8, 4, 2};
      for (int pass = 0; pass < 4; ++pass)
        for (int y = offsets[pass]; y < f.Height; y += jumps[pass]) order.push_back(y);
    } else {
      for (int y = 0; y < f.Height; ++y) order.push_back(y);
    }
    for (int y : order) {
      std::vector<GifPixelType> row(f.Indices.begin() + y * f.Width, f.Indices.begin() + (y + 1) * f.Width);
      ASSERT_EQ(EGifPutLine(gif, row.data(), f.Width), GIF_OK);
    }
    if (local) GifFreeMapObject(local);
  }
  if (global) GifFreeMapObject(global);
  ASSERT_EQ(EGifCloseFile(gif, &error), GIF_OK);
}

// ---- TIFF ----

struct TTiffSpec {
  uint32_t Width = 0, Height = 0;
  uint16_t SamplesPerPixel = 3;
  uint16_t BitsPerSample = 8;
  uint16_t Photometric = PHOTOMETRIC_RGB;
  uint16_t Compression = COMPRESSION_NONE;
  uint16_t Orientation = ORIENTATION_TOPLEFT;
  uint16_t ExtraSample = 0;  // EXTRASAMPLE_ASSOCALPHA or EXTRASAMPLE_UNASSALPHA with 4 samples
  TBytes Data;               // rows as stored, top to bottom in file order
};

// Writes one directory per spec.
inline void WriteTiff(const std::string& path, const std::vector<TTiffSpec>& pages) {
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  ASSERT_NE(tif, nullptr);
  for (const TTiffSpec& s : pages) {
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, s.Width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, s.Height);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, s.SamplesPerPixel);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, s.BitsPerSample);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, s.Photometric);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, s.Compression);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, s.Orientation);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, s.Height);
    if (s.ExtraSample) {
      uint16_t extra[1] = {s.ExtraSample};
      TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    const tmsize_t rowBytes = tmsize_t((uint64_t(s.Width) * s.SamplesPerPixel * s.BitsPerSample + 7) / 8);
    for (uint32_t y = 0; y < s.Height; ++y)
      ASSERT_EQ(TIFFWriteScanline(tif, const_cast<uint8_t*>(s.Data.data() + y * rowBytes), y, 0), 1);
    ASSERT_EQ(TIFFWriteDirectory(tif), 1);
  }
  TIFFClose(tif);
}

}  // namespace saver::testing
