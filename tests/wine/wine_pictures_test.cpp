// The Windows picture readers give the pixels of the Linux readers: pictures written here by the
// libraries' own writers are decoded by the Linux readers and, under Wine, by picture_probe.exe
// (the imaging component and the shared code above it), and every pixel is compared. Lossless
// formats must match exactly; JPEG decoders may round differently, and the reduced JPEG decode
// averages blocks where libjpeg scales in the DCT, so those are compared within a tolerance.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>

#include "pictures/gif_animation.h"
#include "pictures/picture_fixtures.h"
#include "pictures/picture_reader.h"
#include "support/colour_near.h"
#include "wine_support.h"

namespace saver::wine {
namespace {

using namespace saver::testing;

// The 32-bit bitmap picture_probe writes (top-down or bottom-up, B G R A bytes); empty when the
// file is missing or not such a bitmap.
TBitmap32 ReadBmp32(const std::filesystem::path& file) {
  const TBytes b = ReadBytes(file.string());
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return {};
  auto u32 = [&](size_t at) { return uint32_t(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24)); };
  const uint32_t offset = u32(10);
  const int32_t width = int32_t(u32(18)), height = int32_t(u32(22));
  const int32_t rows = height < 0 ? -height : height;
  if (b[28] != 32 || width <= 0 || rows == 0 || offset + uint64_t(width) * rows * 4 > b.size()) return {};
  TBitmap32 bitmap(width, rows);
  for (int32_t y = 0; y < rows; ++y) {
    const size_t stored = size_t(height < 0 ? y : rows - 1 - y);
    for (int32_t x = 0; x < width; ++x) bitmap.SetPixel(x, y, u32(offset + (stored * size_t(width) + size_t(x)) * 4));
  }
  return bitmap;
}

struct TDifference {
  int32_t Count = 0;    // pixels outside the tolerance
  int32_t Largest = 0;  // largest difference of one channel, alpha included
  double Mean = 0;      // mean difference of the colour channels
  std::string First;
};

TDifference Compare(const TBitmap32& windows, const TBitmap32& linux, int tolerance) {
  TDifference d;
  uint64_t sum = 0;
  for (int32_t y = 0; y < linux.Height(); ++y)
    for (int32_t x = 0; x < linux.Width(); ++x) {
      const uint32_t w = windows.Pixel(x, y), l = linux.Pixel(x, y);
      for (int shift = 0; shift < 32; shift += 8) {
        const int difference = std::abs(int((w >> shift) & 0xFF) - int((l >> shift) & 0xFF));
        d.Largest = std::max(d.Largest, difference);
        if (shift < 24) sum += uint64_t(difference);
      }
      if (!Near(w, l, tolerance) || AlphaComponent(w) != AlphaComponent(l)) {
        if (d.Count++ == 0) {
          char text[64];
          std::snprintf(text, sizeof text, "(%d,%d) Windows %08X Linux %08X", x, y, w, l);
          d.First = text;
        }
      }
    }
  d.Mean = double(sum) / (3.0 * linux.Width() * linux.Height());
  return d;
}

class WinePictures : public PictureTest {
 protected:
  struct TExpected {
    TBitmap32 Pixels;
    int Tolerance = 0;      // per channel
    double MeanLimit = 0;   // on the mean difference
    std::string Line;       // what the probe prints about it
  };

  // The Linux decode of `file` (with "@WxH": for that target), as the probe will name it.
  void Expect(const std::string& argument, int tolerance = 0, double meanLimit = 0) {
    const size_t at = argument.rfind('@');
    int32_t w = 0, h = 0;
    std::string file = argument;
    if (at != std::string::npos) {
      ASSERT_EQ(std::sscanf(argument.c_str() + at + 1, "%dx%d", &w, &h), 2);
      file = argument.substr(0, at);
    }
    TPictureSize full;
    TBitmap32 b = LoadPictureForTarget(PathOf(file), w, h, full);
    const std::string line = argument + ".bmp " + std::to_string(b.Width()) + "x" + std::to_string(b.Height()) +
                             " full " + std::to_string(full.Width) + "x" + std::to_string(full.Height);
    FExpected[argument + ".bmp"] = TExpected{std::move(b), tolerance, meanLimit, line};
    FArguments.push_back(PathOf(argument));
  }

  void ExpectGif(const std::string& file) {
    Expect(file);
    TGifAnimation gif(PathOf(file));
    FLines.push_back(file + " frames " + std::to_string(gif.FrameCount()) + " loops " + std::to_string(int(gif.Loops())) +
                     " transparent " + std::to_string(int(gif.Transparent())));
    for (int32_t i = 0; i < gif.FrameCount(); ++i) {
      const std::string name = file + ".frame" + std::to_string(i) + ".bmp";
      TBitmap32 frame = gif.Frame(i);
      const std::string line = name + " " + std::to_string(frame.Width()) + "x" + std::to_string(frame.Height()) +
                               " delay " + std::to_string(gif.Delay(i)) + " transparent " +
                               std::to_string(gif.TransparentColor(i));
      FExpected[name] = TExpected{std::move(frame), 0, 0, line};
    }
  }

  // Runs the probe on every file and compares what it wrote with the Linux decodes.
  void CompareWithWindows() {
    const std::filesystem::path probe = WindowsBin() / "picture_probe.exe";
    ASSERT_TRUE(std::filesystem::exists(probe)) << probe << " is missing: build the Windows tests";
    const TWineSession& session = TWineSession::Get();
    if (!session.SkipReason().empty()) GTEST_SKIP() << session.SkipReason();
    const std::filesystem::path out = FDir / "windows";
    std::filesystem::create_directories(out);
    session.Share(FDir);
    session.GiveToUser(out);
    std::vector<std::string> args{probe.string(), out.string()};
    args.insert(args.end(), FArguments.begin(), FArguments.end());
    std::string output;
    const std::optional<int> status = session.Run(args, &output, std::chrono::minutes(2));
    ASSERT_TRUE(status) << "picture_probe did not end\n" << output;
    EXPECT_EQ(*status, 0) << output;
    // The console of a Windows program ends its lines with CR LF.
    std::erase(output, '\r');
    for (const auto& [name, expected] : FExpected) {
      SCOPED_TRACE(name);
      EXPECT_NE(output.find(expected.Line + "\n"), std::string::npos) << "expected: " << expected.Line << "\n" << output;
      const TBitmap32 windows = ReadBmp32(out / name);
      ASSERT_EQ(windows.Width(), expected.Pixels.Width());
      ASSERT_EQ(windows.Height(), expected.Pixels.Height());
      const TDifference d = Compare(windows, expected.Pixels, expected.Tolerance);
      EXPECT_EQ(d.Count, 0) << "first at " << d.First << "; largest channel difference " << d.Largest;
      EXPECT_LE(d.Mean, expected.MeanLimit);
      std::printf("[ compared ] %s: largest channel difference %d, mean %.3f\n", name.c_str(), d.Largest, d.Mean);
    }
    for (const std::string& line : FLines)
      EXPECT_NE(output.find(line + "\n"), std::string::npos) << "expected: " << line << "\n" << output;
  }

  std::map<std::string, TExpected> FExpected;
  std::vector<std::string> FArguments;
  std::vector<std::string> FLines;
};

// A picture with every alpha level and colours that differ in every channel.
TBitmap32 Translucent(int32_t w, int32_t h) {
  TBitmap32 b(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      b.SetPixel(x, y, Color32(uint8_t(x * 255 / (w - 1)), uint8_t(y * 255 / (h - 1)), uint8_t((x * 7 + y * 13) & 0xFF),
                               uint8_t((x + y * w) & 0xFF)));
  return b;
}

TEST_F(WinePictures, JpegAsOnLinux) {
  const TBitmap32 photo = PhotoLike(161, 97);
  WriteJpeg(PathOf("photo.jpg"), photo, 90);
  WriteJpeg(PathOf("progressive.jpg"), PhotoLike(120, 80, 3), 85, 3, true);
  WriteJpeg(PathOf("grey.jpg"), PhotoLike(64, 40, 5), 90, 1);
  WriteJpeg(PathOf("cmyk.jpg"), PhotoLike(64, 40, 9), 95, 4);
  // Without subsampled colour (grey; CMYK, which the writer keeps at full resolution) the decoders
  // agree to the rounding step.
  Expect("grey.jpg", 1, 0.05);
  Expect("cmyk.jpg", 1, 0.05);
  // Colour stored at half resolution is brought back to full size differently by different
  // decoders (libjpeg-turbo's smoothing against the component's own), which moves the colour of
  // sharp colour edges by up to about 25 steps while the picture as a whole stays within about
  // one step.
  for (const char* file : {"photo.jpg", "progressive.jpg", "photo.jpg@100x20"}) Expect(file, 32, 1.5);
  // Reduced decodes: 1/2, 1/4 and 1/8, with the DCT-scaled sizes (rounded up). Averaging blocks
  // comes close to scaling in the DCT.
  for (const char* target : {"photo.jpg@80x48", "photo.jpg@40x24", "photo.jpg@20x12"}) Expect(target, 8, 1.0);
  CompareWithWindows();
}

TEST_F(WinePictures, PngTiffAndIconsAsOnLinux) {
  SavePng(Translucent(37, 23), PathOf("alpha.png"));
  SavePng(PhotoLike(50, 30), PathOf("opaque.png"));
  // An icon whose image is a PNG goes through the platform's PNG decoder from memory.
  SavePng(Translucent(32, 32), PathOf("icon.png"));
  TIcoImage image;
  image.Data = ReadBytes(PathOf("icon.png"));
  image.Width = image.Height = 32;
  image.BitCount = 32;
  Write("png.ico", IcoFile({image}));
  // Our own bitmap reader on both sides, for completeness.
  TDibSpec dib;
  dib.Width = 3;
  dib.Height = 2;
  dib.Pixels = PadRows({{1, 2, 3, 4, 5, 6, 7, 8, 9}, {10, 11, 12, 13, 14, 15, 16, 17, 18}});
  Write("small.bmp", BmpFile(dib));

  auto rows = [](uint32_t w, uint32_t h, uint16_t samples, uint32_t seed) {
    TBytes data(size_t(w) * h * samples);
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t((i * 37 + seed * 11 + i / 7) & 0xFF);
    return data;
  };
  struct TTiffCase {
    const char* Name;
    TTiffSpec Spec;
  };
  const TTiffCase tiffs[] = {
      {"rgb.tif", {19, 11, 3, 8, PHOTOMETRIC_RGB, COMPRESSION_NONE, ORIENTATION_TOPLEFT, 0, rows(19, 11, 3, 1)}},
      {"lzw.tiff", {19, 11, 3, 8, PHOTOMETRIC_RGB, COMPRESSION_LZW, ORIENTATION_TOPLEFT, 0, rows(19, 11, 3, 2)}},
      {"unassociated.tif",
       {17, 13, 4, 8, PHOTOMETRIC_RGB, COMPRESSION_NONE, ORIENTATION_TOPLEFT, EXTRASAMPLE_UNASSALPHA, rows(17, 13, 4, 3)}},
      {"associated.tif",
       {17, 13, 4, 8, PHOTOMETRIC_RGB, COMPRESSION_NONE, ORIENTATION_TOPLEFT, EXTRASAMPLE_ASSOCALPHA, rows(17, 13, 4, 7)}},
      {"grey.tif", {15, 9, 1, 8, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE, ORIENTATION_TOPLEFT, 0, rows(15, 9, 1, 4)}},
      // Stored bottom row first: libtiff turns it upright.
      {"bottom-up.tif", {19, 11, 3, 8, PHOTOMETRIC_RGB, COMPRESSION_NONE, ORIENTATION_BOTLEFT, 0, rows(19, 11, 3, 5)}},
      {"mirrored.tif", {19, 11, 3, 8, PHOTOMETRIC_RGB, COMPRESSION_NONE, ORIENTATION_TOPRIGHT, 0, rows(19, 11, 3, 6)}},
  };
  for (const TTiffCase& t : tiffs) {
    WriteTiff(PathOf(t.Name), {t.Spec});
    Expect(t.Name);
  }
  for (const char* file : {"alpha.png", "opaque.png", "png.ico", "small.bmp"}) Expect(file);
  CompareWithWindows();
}

TGifFrameSpec FrameAt(int left, int top, int width, int height, std::vector<uint8_t> indices) {
  TGifFrameSpec frame;
  frame.Left = left;
  frame.Top = top;
  frame.Width = width;
  frame.Height = height;
  frame.Indices = std::move(indices);
  return frame;
}

TEST_F(WinePictures, GifAnimationAsOnLinux) {
  // Four frames over a 12 x 10 screen: a full first frame; a transparent patch with its own
  // colour table that is cleared afterwards; an interlaced frame restored afterwards; a last
  // frame without a control extension.
  const std::vector<TColor32> global{kBlack32, kWhite32, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF808080u};
  const std::vector<TColor32> local{0xFF112233u, 0xFFFFFF00u, 0xFF00FFFFu, 0xFFFF00FFu};
  auto indices = [](int w, int h, int colours, int seed) {
    std::vector<uint8_t> v(size_t(w * h));
    for (size_t i = 0; i < v.size(); ++i) v[i] = uint8_t((i * 5 + size_t(seed) + i / 3) % size_t(colours));
    return v;
  };
  TGifSpec gif;
  gif.Width = 12;
  gif.Height = 10;
  gif.GlobalMap = global;
  gif.Background = 5;
  gif.LoopName = "NETSCAPE2.0";
  TGifFrameSpec first = FrameAt(0, 0, 12, 10, indices(12, 10, 6, 1));
  first.Disposal = DISPOSE_DO_NOT;
  first.Delay = 12;
  TGifFrameSpec patch = FrameAt(3, 2, 6, 5, indices(6, 5, 4, 2));
  patch.Disposal = DISPOSE_BACKGROUND;
  patch.Delay = 3;
  patch.Transparent = 1;
  patch.LocalMap = local;
  TGifFrameSpec interlaced = FrameAt(1, 1, 9, 8, indices(9, 8, 6, 3));
  interlaced.Interlaced = true;
  interlaced.Disposal = DISPOSE_PREVIOUS;
  interlaced.Delay = 0;
  interlaced.Transparent = 0;
  TGifFrameSpec last = FrameAt(5, 5, 4, 3, indices(4, 3, 6, 4));
  last.WriteGcb = false;
  gif.Frames = {first, patch, interlaced, last};
  WriteGif(PathOf("animated.gif"), gif);

  // Transparency in the first frame over a screen it does not cover and reaches beyond, no loop.
  TGifSpec partial;
  partial.Width = 8;
  partial.Height = 6;
  partial.GlobalMap = global;
  partial.Background = 2;
  TGifFrameSpec corner = FrameAt(5, 4, 4, 3, indices(4, 3, 6, 5));
  corner.Transparent = 3;
  corner.Delay = 7;
  partial.Frames = {corner};
  WriteGif(PathOf("partial.gif"), partial);

  ExpectGif("animated.gif");
  ExpectGif("partial.gif");
  CompareWithWindows();
}

}  // namespace
}  // namespace saver::wine
