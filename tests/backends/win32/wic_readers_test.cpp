// The picture readers of the Windows back end: the imaging component's JPEG, PNG, TIFF and GIF
// decoders behind the core's reader functions (installed as the player installs them), and
// metafiles through GDI. Pictures are made here
// with the component's own encoders, GIF files byte by byte, metafiles with GDI's recorder.
#include "backends/win32/windows_api.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "backends/win32/wic_decoders.h"
#include "backends/win32/wic_support.h"
#include "backends/win32/windows_text.h"
#include "pictures/codecs.h"
#include "pictures/gif_animation.h"
#include "pictures/gif_data.h"
#include "pictures/picture_reader.h"
#include "support/colour_near.h"
#include "support/temp_folder.h"
#include "text/file_names.h"

namespace saver {
namespace {

using TBytes = std::vector<uint8_t>;
using wic::ComPtr;
using wic::DecodeGif;
using wic::DecodePng;
using wic::LoadJpeg;
using wic::ReadJpegSize;

constexpr TColor32 kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu;

class WicReaders : public ::testing::Test {
 protected:
  std::string PathOf(const std::string& name) const { return Utf8FromPath(FFolder / name); }

  std::string Write(const std::string& name, const TBytes& bytes) const {
    std::ofstream(PathFromUtf8(PathOf(name)), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return PathOf(name);
  }

  static TBytes Read(const std::string& path) {
    std::ifstream in(PathFromUtf8(path), std::ios::binary);
    return TBytes(std::istreambuf_iterator<char>(in), {});
  }

  // The bitmap written by the component's encoder of `container`.
  std::string Encode(const std::string& name, const TBitmap32& bitmap, const GUID& container) const {
    const std::string path = PathOf(name);
    wic::TWicReader wic;
    IWICImagingFactory* factory = wic.Factory();
    ComPtr<IWICStream> stream;
    EXPECT_HRESULT_SUCCEEDED(factory->CreateStream(&stream));
    EXPECT_HRESULT_SUCCEEDED(stream->InitializeFromFilename(WideFromUtf8(path).c_str(), GENERIC_WRITE));
    ComPtr<IWICBitmapEncoder> encoder;
    EXPECT_HRESULT_SUCCEEDED(factory->CreateEncoder(container, nullptr, &encoder));
    EXPECT_HRESULT_SUCCEEDED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache));
    ComPtr<IWICBitmapFrameEncode> frame;
    ComPtr<IPropertyBag2> options;
    EXPECT_HRESULT_SUCCEEDED(encoder->CreateNewFrame(&frame, &options));
    EXPECT_HRESULT_SUCCEEDED(frame->Initialize(options.Get()));
    ComPtr<IWICBitmap> source;
    EXPECT_HRESULT_SUCCEEDED(factory->CreateBitmapFromMemory(
        UINT(bitmap.Width()), UINT(bitmap.Height()), GUID_WICPixelFormat32bppBGRA, UINT(bitmap.Width()) * 4,
        UINT(bitmap.Width() * bitmap.Height() * 4),
        reinterpret_cast<BYTE*>(const_cast<TColor32*>(bitmap.Bits())), &source));
    EXPECT_HRESULT_SUCCEEDED(frame->SetSize(UINT(bitmap.Width()), UINT(bitmap.Height())));
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
    EXPECT_HRESULT_SUCCEEDED(frame->SetPixelFormat(&format));
    EXPECT_HRESULT_SUCCEEDED(frame->WriteSource(source.Get(), nullptr));
    EXPECT_HRESULT_SUCCEEDED(frame->Commit());
    EXPECT_HRESULT_SUCCEEDED(encoder->Commit());
    return path;
  }

  testing::TTempFolder FFolder{"saver-wic-"};
};

// Four quadrants of four colours, one of them translucent.
TBitmap32 Quadrants(int32_t w, int32_t h) {
  TBitmap32 b(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      b.SetPixel(x, y, y < h / 2 ? (x < w / 2 ? kRed : kGreen) : (x < w / 2 ? kBlue : Color32(200, 100, 50, 128)));
  return b;
}

void ExpectThrowsPictureError(const std::string& what, const std::function<void()>& read) {
  try {
    read();
    ADD_FAILURE() << what << " was read";
  } catch (const TPictureError&) {
  } catch (const std::exception& e) {
    ADD_FAILURE() << what << " threw another error: " << e.what();
  }
}

TEST_F(WicReaders, MissingDamagedAndMisnamedFilesAreUndecodable) {
  const std::string png = Encode("good.png", Quadrants(40, 30), GUID_ContainerFormatPng);
  const std::string jpeg = Encode("good.jpg", Quadrants(40, 30), GUID_ContainerFormatJpeg);
  const std::string tiff = Encode("good.tif", Quadrants(40, 30), GUID_ContainerFormatTiff);
  const TBytes pngBytes = Read(png), jpegBytes = Read(jpeg), tiffBytes = Read(tiff);
  const TBytes garbage(300, 0x5A);
  auto half = [](const TBytes& b) { return TBytes(b.begin(), b.begin() + std::ptrdiff_t(b.size() / 2)); };
  struct TCase {
    const char* Name;
    TBytes Bytes;  // empty: no such file
  };
  const TCase cases[] = {
      {"missing.jpg", {}},          {"missing.png", {}},           {"missing.tif", {}},
      {"missing.gif", {}},          {"missing.emf", {}},           {"garbage.jpg", garbage},
      {"garbage.png", garbage},     {"garbage.tif", garbage},      {"garbage.gif", garbage},
      {"garbage.wmf", garbage},     {"garbage.emf", garbage},      {"half.png", half(pngBytes)},
      {"half.tif", half(tiffBytes)}, {"png-named.jpg", pngBytes},  {"jpeg-named.png", jpegBytes},
      {"tiff-named.gif", tiffBytes}, {"empty.jpg", TBytes{}},
  };
  for (const TCase& c : cases) {
    const std::string path = PathOf(c.Name);
    if (!c.Bytes.empty() || std::string(c.Name).starts_with("empty")) Write(c.Name, c.Bytes);
    ExpectThrowsPictureError(c.Name, [&] { LoadPicture(path); });
  }
  ExpectThrowsPictureError("truncated memory PNG", [&] { DecodePng(half(pngBytes)); });
  ExpectThrowsPictureError("garbage memory PNG", [&] { DecodePng(garbage); });
  ExpectThrowsPictureError("missing JPEG size", [&] { ReadJpegSize(PathOf("missing.jpg")); });
  // The same files whole are pictures.
  EXPECT_EQ(LoadPicture(png).Width(), 40);
  EXPECT_EQ(LoadPicture(jpeg).Height(), 30);
  EXPECT_EQ(LoadPicture(tiff).Width(), 40);
}

TEST_F(WicReaders, LosslessFormatsKeepEveryPixelAndStraightAlpha) {
  const TBitmap32 picture = Quadrants(9, 7);
  EXPECT_EQ(LoadPicture(Encode("a.png", picture, GUID_ContainerFormatPng)), picture);
  // An icon's PNG comes from memory.
  EXPECT_EQ(DecodePng(Read(Encode("b.png", picture, GUID_ContainerFormatPng))), picture);
  // TIFF colours are multiplied by alpha and divided again, as the other platforms' reader does:
  // 200 * 128 / 255 = 100.4 -> 100, and 100 * 255 / 128 = 199.2 -> 199.
  TBitmap32 tiff = picture;
  for (int32_t i = 0; i < tiff.Width() * tiff.Height(); ++i)
    if (tiff.Bits()[i] == Color32(200, 100, 50, 128)) tiff.Bits()[i] = Color32(199, 100, 50, 128);
  EXPECT_EQ(LoadPicture(Encode("a.tiff", picture, GUID_ContainerFormatTiff)), tiff);
}

TEST_F(WicReaders, JpegIsOpaqueAndCloseToItsSource) {
  const TBitmap32 decoded = LoadPicture(Encode("q.jpg", Quadrants(64, 48), GUID_ContainerFormatJpeg));
  ASSERT_EQ(decoded.Width(), 64);
  ASSERT_EQ(decoded.Height(), 48);
  for (int32_t i = 0; i < 64 * 48; ++i) ASSERT_EQ(AlphaComponent(decoded.Bits()[i]), 255) << i;
  // Away from the edges between quadrants.
  EXPECT_TRUE(testing::Near(decoded.Pixel(8, 8), kRed, 12));
  EXPECT_TRUE(testing::Near(decoded.Pixel(56, 8), kGreen, 12));
  EXPECT_TRUE(testing::Near(decoded.Pixel(8, 40), kBlue, 12));
}

TEST_F(WicReaders, JpegReducedDecodeHasTheDctScaledSizes) {
  // 101 x 77: the reductions 1/2, 1/4 and 1/8 round up, as DCT scaling does.
  TBitmap32 gradient(101, 77);
  for (int32_t y = 0; y < 77; ++y)
    for (int32_t x = 0; x < 101; ++x) gradient.SetPixel(x, y, Color32(uint8_t(x * 2), uint8_t(y * 3), 128));
  const std::string path = Encode("r.jpg", gradient, GUID_ContainerFormatJpeg);
  struct TCase {
    int32_t TargetW, TargetH;
    int32_t Width, Height;
  };
  const TCase cases[] = {
      {0, 0, 101, 77},    {200, 200, 101, 77}, {60, 10, 101, 77},  // must cover both sides
      {51, 39, 101, 77},  {50, 38, 51, 39},    {25, 19, 26, 20},
      {12, 9, 13, 10},    {1, 1, 13, 10},
  };
  const TBitmap32 full = LoadPicture(path);
  for (const TCase& c : cases) {
    TPictureSize fullSize;
    const TBitmap32 b = LoadPictureForTarget(path, c.TargetW, c.TargetH, fullSize);
    EXPECT_EQ(b.Width(), c.Width) << c.TargetW << "x" << c.TargetH;
    EXPECT_EQ(b.Height(), c.Height) << c.TargetW << "x" << c.TargetH;
    EXPECT_EQ(fullSize.Width, 101);
    EXPECT_EQ(fullSize.Height, 77);
    // Each reduced pixel stands for its block of the smooth full picture.
    const int32_t denom = (101 + b.Width() - 1) / b.Width();
    for (int32_t y = 0; y < b.Height(); ++y)
      for (int32_t x = 0; x < b.Width(); ++x) {
        ASSERT_EQ(AlphaComponent(b.Pixel(x, y)), 255);
        const TColor32 middle = full.Pixel(std::min(100, x * denom + denom / 2), std::min(76, y * denom + denom / 2));
        ASSERT_TRUE(testing::Near(b.Pixel(x, y), middle, 2 + 2 * denom)) << x << "," << y << " of " << denom;
      }
  }
  EXPECT_EQ(ReadJpegSize(path).Width, 101);
  EXPECT_EQ(ReadPictureSize(path).Height, 77);
}

// The file's size fields set to `w` x `h` (big-endian, in the baseline frame header).
TBytes WithJpegSize(TBytes jpeg, uint16_t w, uint16_t h) {
  for (size_t i = 2; i + 9 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
      jpeg[i + 5] = uint8_t(h >> 8), jpeg[i + 6] = uint8_t(h);
      jpeg[i + 7] = uint8_t(w >> 8), jpeg[i + 8] = uint8_t(w);
      return jpeg;
    }
  }
  ADD_FAILURE() << "no baseline frame header";
  return jpeg;
}

// ---- GIF files byte by byte ----

class TGifWriter {
 public:
  TGifWriter() {
    const std::string signature = "GIF89a";
    Bytes.assign(signature.begin(), signature.end());
  }

  TBytes Bytes;

  void Screen(int w, int h, const std::vector<TColor32>& global, int background) {
    Put16(w), Put16(h);
    Bytes.push_back(uint8_t(global.empty() ? 0x10 : 0x90 | TableBits(global)));
    Bytes.push_back(uint8_t(background));
    Bytes.push_back(0);
    Table(global);
  }
  // An application extension: the loop ("NETSCAPE2.0", "ANIMEXTS1.0") or any other.
  void Application(const std::string& name = "NETSCAPE2.0") {
    Bytes.insert(Bytes.end(), {0x21, 0xFF, 11});
    for (char c : name) Bytes.push_back(uint8_t(c));
    Bytes.insert(Bytes.end(), {3, 1, 0, 0, 0});
  }
  void Control(int disposal, int delay, int transparent) {
    Bytes.insert(Bytes.end(), {0x21, 0xF9, 4});
    Bytes.push_back(uint8_t((disposal << 2) | (transparent >= 0 ? 1 : 0)));
    Put16(delay);
    Bytes.push_back(uint8_t(transparent >= 0 ? transparent : 0));
    Bytes.push_back(0);
  }
  // Indices below 4. Each is sent as a literal after a clear code, so the code width never grows.
  void Image(int left, int top, int w, int h, const std::vector<uint8_t>& indices,
             const std::vector<TColor32>& local = {}) {
    Bytes.push_back(0x2C);
    Put16(left), Put16(top), Put16(w), Put16(h);
    Bytes.push_back(uint8_t(local.empty() ? 0 : 0x80 | TableBits(local)));
    Table(local);
    Bytes.push_back(2);  // minimum code size: clear 4, end 5, codes of 3 bits
    TBytes data;
    uint32_t bits = 0, count = 0;
    auto code = [&](uint32_t c) {
      bits |= c << count;
      count += 3;
      while (count >= 8) data.push_back(uint8_t(bits)), bits >>= 8, count -= 8;
    };
    for (uint8_t index : indices) code(4), code(index);
    code(5);
    if (count > 0) data.push_back(uint8_t(bits));
    for (size_t at = 0; at < data.size(); at += 255) {
      const size_t n = std::min<size_t>(255, data.size() - at);
      Bytes.push_back(uint8_t(n));
      Bytes.insert(Bytes.end(), data.begin() + std::ptrdiff_t(at), data.begin() + std::ptrdiff_t(at + n));
    }
    Bytes.push_back(0);
  }
  TBytes End() {
    Bytes.push_back(0x3B);
    return Bytes;
  }

 private:
  void Put16(int v) {
    Bytes.push_back(uint8_t(v));
    Bytes.push_back(uint8_t(v >> 8));
  }
  static int TableBits(const std::vector<TColor32>& table) {
    int bits = 0;
    while ((2u << bits) < table.size()) ++bits;
    return bits;
  }
  void Table(const std::vector<TColor32>& table) {
    if (table.empty()) return;
    const size_t size = size_t(2) << TableBits(table);
    for (size_t i = 0; i < size; ++i) {
      const TColor32 c = i < table.size() ? table[i] : 0;
      Bytes.insert(Bytes.end(), {RedComponent(c), GreenComponent(c), BlueComponent(c)});
    }
  }
};

const std::vector<TColor32> kGlobal{kRed, kGreen, kBlue, kWhite32};
const std::vector<TColor32> kLocal{kBlack32, 0xFFFF00FFu, 0xFFFFFF00u, 0xFF00FFFFu};

TBytes AnimatedGif() {
  TGifWriter gif;
  gif.Screen(4, 3, kGlobal, 3);
  gif.Application();
  gif.Control(1, 5, -1);
  gif.Image(0, 0, 4, 3, {0, 1, 2, 3, 1, 1, 1, 1, 2, 2, 2, 2});
  gif.Control(2, 7, 1);
  gif.Image(1, 1, 2, 2, {0, 1, 2, 3}, kLocal);
  gif.Image(0, 0, 1, 1, {2});  // no control extension
  return gif.End();
}

TEST_F(WicReaders, GifBlocksComeFromTheDecodersMetadata) {
  const TGifData gif = DecodeGif(Write("a.gif", AnimatedGif()));
  EXPECT_EQ(gif.Width, 4);
  EXPECT_EQ(gif.Height, 3);
  EXPECT_EQ(gif.Palette, kGlobal);
  EXPECT_EQ(gif.BackgroundIndex, 3);
  EXPECT_TRUE(gif.Loops);
  ASSERT_EQ(gif.Frames.size(), 3u);
  struct TExpected {
    TRect Rect;
    std::vector<uint8_t> Indices;
    std::vector<TColor32> Palette;
    int32_t Transparent, Delay;
    TGifDisposal Disposal;
  };
  const TExpected expected[] = {
      {{0, 0, 4, 3}, {0, 1, 2, 3, 1, 1, 1, 1, 2, 2, 2, 2}, kGlobal, -1, 50, TGifDisposal::Keep},
      // The transparent entry stays an opaque colour in the table.
      {{1, 1, 3, 3}, {0, 1, 2, 3}, kLocal, 1, 70, TGifDisposal::Background},
      {{0, 0, 1, 1}, {2}, kGlobal, -1, 0, TGifDisposal::Unspecified},
  };
  for (size_t i = 0; i < 3; ++i) {
    const TGifFrameData& f = gif.Frames[i];
    EXPECT_EQ(f.Rect, expected[i].Rect) << i;
    EXPECT_EQ(f.Indices, expected[i].Indices) << i;
    EXPECT_EQ(f.Palette, expected[i].Palette) << i;
    EXPECT_EQ(f.Transparent, expected[i].Transparent) << i;
    EXPECT_EQ(f.Delay, expected[i].Delay) << i;
    EXPECT_EQ(f.Disposal, expected[i].Disposal) << i;
  }

  // The shared animator composes them: the second frame over the first, its transparent index
  // letting the first show through; the third after the second's area was cleared.
  TGifAnimation animation(PathOf("a.gif"));
  const TBitmap32 second = animation.Frame(1);
  EXPECT_EQ(second.Pixel(1, 1), kBlack32);
  EXPECT_EQ(second.Pixel(2, 1), kGreen);
  EXPECT_EQ(second.Pixel(1, 2), 0xFFFFFF00u);
  EXPECT_EQ(second.Pixel(0, 0), kRed);
  const TBitmap32 third = animation.Frame(2);
  EXPECT_EQ(third.Pixel(0, 0), kBlue);
  EXPECT_EQ(third.Pixel(2, 2), kWhite32);  // cleared: the background colour
  EXPECT_EQ(third.Pixel(3, 0), kWhite32);  // first frame's index 3
  EXPECT_EQ(animation.Delay(1), 70);
  EXPECT_EQ(LoadPicture(PathOf("a.gif")), animation.Frame(0));
}

TEST_F(WicReaders, GifTablesAndScreensThatCannotBeShown) {
  // Local tables only, no loop: fine.
  TGifWriter local;
  local.Screen(2, 1, {}, 0);
  local.Image(0, 0, 2, 1, {1, 0}, kLocal);
  const TGifData gif = DecodeGif(Write("local.gif", local.End()));
  EXPECT_TRUE(gif.Palette.empty());
  EXPECT_FALSE(gif.Loops);
  ASSERT_EQ(gif.Frames.size(), 1u);
  EXPECT_EQ(gif.Frames[0].Palette, kLocal);
  EXPECT_EQ(LoadPicture(PathOf("local.gif")).Pixel(0, 0), 0xFFFF00FFu);

  TGifWriter none;
  none.Screen(2, 1, {}, 0);
  none.Image(0, 0, 2, 1, {1, 0});
  TGifWriter huge;
  huge.Screen(65535, 65535, kGlobal, 0);
  huge.Image(0, 0, 1, 1, {1});
  TGifWriter empty;
  empty.Screen(0, 5, kGlobal, 0);
  empty.Image(0, 0, 1, 1, {1});
  struct TCase {
    const char* Name;
    TBytes Bytes;
  };
  for (const TCase& c : {TCase{"no-colours.gif", none.End()}, TCase{"huge.gif", huge.End()},
                         TCase{"empty-screen.gif", empty.End()}}) {
    ExpectThrowsPictureError(c.Name, [&] { DecodeGif(Write(c.Name, c.Bytes)); });
  }
}

// A frame declaring more pixels than the file's bytes can code is refused before its indices are
// allocated, as the other platforms' reader refuses it: frames of a few bytes each must not make
// the decoder fill gigabytes.
TEST_F(WicReaders, GifFramesTakeTheirPixelsFromTheFilesBudget) {
  // (The imaging component of some systems refuses such a file itself, before the budget does.)
  TGifWriter greedy;
  greedy.Screen(4000, 4000, kGlobal, 0);
  for (int i = 0; i < 3; ++i) greedy.Image(0, 0, 4000, 4000, {1, 0, 1, 0});
  ExpectThrowsPictureError("greedy.gif", [&] { DecodeGif(Write("greedy.gif", greedy.End())); });
  // Frames the bytes do code are read.
  TGifWriter honest;
  honest.Screen(64, 64, kGlobal, 0);
  for (int i = 0; i < 50; ++i) honest.Image(0, 0, 2, 2, {1, 0, 1, 0});
  EXPECT_EQ(DecodeGif(Write("honest.gif", honest.End())).Frames.size(), 50u);
}

TEST_F(WicReaders, GifLoopsUnderEitherNameAmongOtherApplicationExtensions) {
  struct TCase {
    const char* Name;
    std::vector<std::string> Applications;  // application extensions before the first frame
    bool Loops;
  };
  const TCase cases[] = {
      {"netscape", {"NETSCAPE2.0"}, true},
      {"animexts", {"ANIMEXTS1.0"}, true},
      {"after-other", {"XMP DataXMP", "NETSCAPE2.0"}, true},
      {"other-only", {"XMP DataXMP"}, false},
      {"none", {}, false},
  };
  for (const TCase& c : cases) {
    TGifWriter gif;
    gif.Screen(2, 2, kGlobal, 0);
    for (const std::string& name : c.Applications) gif.Application(name);
    gif.Image(0, 0, 2, 2, {0, 1, 2, 3});
    gif.Image(0, 0, 1, 1, {3});
    const TGifData data = DecodeGif(Write(std::string(c.Name) + ".gif", gif.End()));
    EXPECT_EQ(data.Loops, c.Loops) << c.Name;
    EXPECT_EQ(data.Frames.size(), 2u) << c.Name;
  }
}

TEST_F(WicReaders, SizesAboveTheCapAreRefusedBeforeDecoding) {
  // 60000 x 60000 pixels is above what even a reduced JPEG may declare.
  const TBytes jpeg = Read(Encode("s.jpg", Quadrants(16, 16), GUID_ContainerFormatJpeg));
  ASSERT_GT(uint64_t(60000) * 60000, kMaxJpegPixels);
  const std::string huge = Write("huge.jpg", WithJpegSize(jpeg, 60000, 60000));
  EXPECT_EQ(ReadJpegSize(huge).Width, 60000);
  try {
    TPictureSize full;
    LoadJpeg(huge, 1920, 1080, full);
    ADD_FAILURE() << "a picture above the cap was decoded";
  } catch (const TPictureError& e) {
    EXPECT_NE(std::string(e.what()).find("too large"), std::string::npos) << e.what();
  }
  // Through the dispatcher its few bytes are refused first, as too short for that size.
  try {
    LoadPicture(huge);
    ADD_FAILURE() << "a picture above the cap was decoded";
  } catch (const TPictureError& e) {
    EXPECT_NE(std::string(e.what()).find("too short"), std::string::npos) << e.what();
  }
}

// ---- metafiles ----

// Pixels per hundredth of a millimetre of the screen, which GDI records metafiles for.
double ScreenPixelsPerHmm(int index) {
  HDC screen = GetDC(nullptr);
  const double pixels = GetDeviceCaps(screen, index == 0 ? HORZRES : VERTRES);
  const double mm = GetDeviceCaps(screen, index == 0 ? HORZSIZE : VERTSIZE);
  ReleaseDC(nullptr, screen);
  return pixels / (mm * 100.0);
}

TEST_F(WicReaders, EnhancedMetafileIsDrawnAtItsSizeOnWhite) {
  // A 120 x 80 pixel frame: its left half filled red, a blue bar across its bottom quarter.
  const double xRatio = ScreenPixelsPerHmm(0), yRatio = ScreenPixelsPerHmm(1);
  const RECT frame{0, 0, LONG(120 / xRatio + 0.5), LONG(80 / yRatio + 0.5)};
  const std::string path = PathOf("a.emf");
  HDC recorder = CreateEnhMetaFileW(nullptr, WideFromUtf8(path).c_str(), &frame, L"test\0picture\0");
  ASSERT_NE(recorder, nullptr);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0)), blue = CreateSolidBrush(RGB(0, 0, 255));
  const RECT left{0, 0, 60, 80}, bottom{0, 60, 120, 80};
  FillRect(recorder, &left, red);
  FillRect(recorder, &bottom, blue);
  DeleteObject(red);
  DeleteObject(blue);
  DeleteEnhMetaFile(CloseEnhMetaFile(recorder));

  const TBitmap32 picture = LoadPicture(path);
  EXPECT_NEAR(picture.Width(), 120, 1);
  EXPECT_NEAR(picture.Height(), 80, 1);
  ASSERT_GT(picture.Width(), 100);
  ASSERT_GT(picture.Height(), 70);
  EXPECT_EQ(picture.Pixel(10, 10), kRed);
  EXPECT_EQ(picture.Pixel(100, 10), kWhite32);
  EXPECT_EQ(picture.Pixel(100, 75), kBlue);
  for (int32_t i = 0; i < picture.Width() * picture.Height(); ++i) ASSERT_EQ(AlphaComponent(picture.Bits()[i]), 255);
}

TBytes PlaceableWmf(int16_t right, int16_t bottom, uint16_t inch) {
  // Recorded in logical units of the same grid as the bounding box.
  HDC recorder = CreateMetaFileW(nullptr);
  SetMapMode(recorder, MM_ANISOTROPIC);
  SetWindowOrgEx(recorder, 0, 0, nullptr);
  SetWindowExtEx(recorder, right, bottom, nullptr);
  HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
  SelectObject(recorder, green);
  SelectObject(recorder, GetStockObject(NULL_PEN));
  Rectangle(recorder, 0, 0, right / 2 + 1, bottom + 1);
  HMETAFILE metafile = CloseMetaFile(recorder);
  DeleteObject(green);
  const UINT size = GetMetaFileBitsEx(metafile, 0, nullptr);
  TBytes records(size);
  GetMetaFileBitsEx(metafile, size, records.data());
  DeleteMetaFile(metafile);

  const uint16_t words[10] = {0xCDD7, 0x9AC6, 0, 0, 0, uint16_t(right), uint16_t(bottom), inch, 0, 0};
  uint16_t checksum = 0;
  for (uint16_t w : words) checksum ^= w;
  TBytes file;
  for (uint16_t w : words) file.push_back(uint8_t(w)), file.push_back(uint8_t(w >> 8));
  file.push_back(uint8_t(checksum));
  file.push_back(uint8_t(checksum >> 8));
  file.insert(file.end(), records.begin(), records.end());
  return file;
}

TEST_F(WicReaders, PlaceableWindowsMetafileTakesItsSizeFromItsHeader) {
  // 1440 units to the inch: 2 x 1 inches, 192 x 96 pixels at 96 dots per inch.
  const TBitmap32 picture = LoadPicture(Write("a.wmf", PlaceableWmf(2880, 1440, 1440)));
  const double dpi = ScreenPixelsPerHmm(0) * 2540;
  EXPECT_NEAR(picture.Width(), 2 * dpi, 2);
  EXPECT_NEAR(picture.Height(), dpi, 2);
  ASSERT_GT(picture.Width(), 20);
  EXPECT_EQ(picture.Pixel(5, picture.Height() / 2), kGreen);
  EXPECT_EQ(picture.Pixel(picture.Width() - 5, picture.Height() / 2), kWhite32);
}

}  // namespace
}  // namespace saver
