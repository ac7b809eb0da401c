// saverkit demo: writes built-in demo content (generated pictures, an animated GIF, a logo, a
// mask) and its manifest into a folder, ready for `saverkit build`.
#include <cmath>
#include <cstdio>

#include <gif_lib.h>
#include <jpeglib.h>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "backends/codecs/png_file.h"
#include "draw/bitmap32.h"
#include "programs/saverkit/saverkit_commands.h"

namespace saver {
namespace {

namespace fs = std::filesystem;

uint8_t Clamp(double v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v + 0.5); }

// A landscape: a sky graded from `top` to `horizon`, a sun, two rows of hills.
TBitmap32 Landscape(int w, int h, TColor32 top, TColor32 horizon, TColor32 hills, double sunX) {
  TBitmap32 b(w, h);
  for (int y = 0; y < h; ++y) {
    double t = double(y) / h;
    TColor32* row = b.ScanLine(y);
    for (int x = 0; x < w; ++x) {
      double r = RedComponent(top) * (1 - t) + RedComponent(horizon) * t;
      double g = GreenComponent(top) * (1 - t) + GreenComponent(horizon) * t;
      double bl = BlueComponent(top) * (1 - t) + BlueComponent(horizon) * t;
      // The sun sits at 35% of the height with a radius of 8%. In an 800-row picture that is row
      // 280 and 64 pixels, with the glow reaching out to 160.
      double dx = x - sunX * w, dy = y - 0.35 * h, rs = 0.08 * h;
      double d = std::sqrt(dx * dx + dy * dy);
      if (d < rs) {
        r = 255, g = 235, bl = 170;
      } else if (d < rs * 2.5) {
        // The glow is 0.35 at the disc's rim and falls linearly to 0 at 2.5 radii, so it meets the
        // plain sky without an edge.
        double glow = (rs * 2.5 - d) / (rs * 1.5) * 0.35;
        r += (255 - r) * glow, g += (230 - g) * glow, bl += (160 - bl) * glow;
      }
      // Rows count downwards, so a pixel belongs to a hill when y is greater than its ridge. This
      // ridge stays between 0.57 and 0.67 of the height, below the glow's lowest point at 0.55;
      // sunX also shifts its wave, so each landscape gets a different skyline.
      double far = 0.62 * h + 0.05 * h * std::sin(x * 6.0 / w + sunX * 5) ;
      double near = 0.78 * h + 0.07 * h * std::sin(x * 3.5 / w + 1.3);
      // The nearer ridge, 0.71 to 0.85 of the height, is tested first: its pixels also lie below
      // the far ridge and would otherwise take the lighter far colour.
      if (y > near) {
        r = RedComponent(hills) * 0.6, g = GreenComponent(hills) * 0.6, bl = BlueComponent(hills) * 0.6;
      } else if (y > far) {
        r = RedComponent(hills), g = GreenComponent(hills), bl = BlueComponent(hills);
      }
      row[x] = Color32(Clamp(r), Clamp(g), Clamp(bl));
    }
  }
  return b;
}

// Concentric rings and stripes: a picture that shows scaling and transitions well.
TBitmap32 Pattern(int w, int h, double phase) {
  TBitmap32 b(w, h);
  for (int y = 0; y < h; ++y) {
    TColor32* row = b.ScanLine(y);
    for (int x = 0; x < w; ++x) {
      double dx = x - w / 2.0, dy = y - h / 2.0;
      // Both axes are divided by the height alone, which keeps the rings round in a picture that
      // is not square.
      double d = std::sqrt(dx * dx + dy * dy) / h;
      double a = std::atan2(dy, dx);
      // The angle is multiplied by whole numbers only (6 here, 2 below), so the waves join where
      // atan2 jumps from pi to -pi; a fraction would leave a visible seam on the left.
      row[x] = Color32(Clamp(128 + 127 * std::sin(d * 25 + phase)),
                       Clamp(128 + 127 * std::sin(a * 6 + phase)),
                       Clamp(128 + 127 * std::cos(d * 12 - a * 2)));
    }
  }
  return b;
}

void SaveJpeg(const TBitmap32& b, const fs::path& path) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) throw std::runtime_error("cannot write " + path.string());
  jpeg_compress_struct info{};
  jpeg_error_mgr error{};
  // The error handler has to be in place before jpeg_create_compress, which may already report
  // through it.
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, file);
  info.image_width = JDIMENSION(b.Width());
  info.image_height = JDIMENSION(b.Height());
  info.input_components = 4;
  // A libjpeg-turbo colour space: rows of TColor32 go in as they lie in memory, four bytes a
  // pixel, and the fourth is ignored.
  info.in_color_space = JCS_EXT_BGRA;
  // The defaults depend on in_color_space, so that is set first; they also reset the quantization
  // tables, so the quality follows.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 90, TRUE);
  jpeg_start_compress(&info, TRUE);
  // jpeg_write_scanlines advances next_scanline itself, which is what ends this loop.
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = reinterpret_cast<JSAMPROW>(const_cast<TColor32*>(b.ScanLine(int32_t(info.next_scanline))));
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::fclose(file);
}

// A looping animation of a ball bouncing over a dark field, in a 16-colour palette.
void SaveBouncingGif(const fs::path& path, int w, int h, int frames) {
  int error = 0;
  GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
  if (!gif) throw std::runtime_error("cannot write " + path.string());
  GifColorType palette[16];
  for (int i = 0; i < 16; ++i)
    palette[i] = GifColorType{GifByteType(20 + i * 14), GifByteType(30 + i * 8), GifByteType(60 + i * 12)};
  // The last entry is the ball's yellow. The field uses only entries 0 to 11, so the two never
  // share a colour.
  palette[15] = GifColorType{250, 200, 40};
  ColorMapObject* map = GifMakeMapObject(16, palette);
  EGifPutScreenDesc(gif, w, h, 4, 0, map);
  EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE);
  EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0");
  // The sub-block's id, 1, then the repeat count as a 16-bit little-endian number, where 0 means
  // repeat for ever.
  const unsigned char loop[3] = {1, 0, 0};
  EGifPutExtensionBlock(gif, 3, loop);
  EGifPutExtensionTrailer(gif);
  std::vector<GifPixelType> row(static_cast<size_t>(w));
  for (int f = 0; f < frames; ++f) {
    // The delay is in hundredths of a second: 24 frames of 8 last 1.92 seconds. The block applies
    // to the image that follows, so it is written before each frame's descriptor.
    GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 8, NO_TRANSPARENT_COLOR};
    GifByteType ext[4];
    size_t len = EGifGCBToExtension(&gcb, ext);
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(len), ext);
    EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr);
    double t = double(f) / frames;
    // The ball crosses from 15% towards 85% of the width while the absolute sine makes two arcs.
    // With h = 200 it starts at row 40, is lowest at row 160 when t = 0.25, and is back at row 40
    // when t = 0.5.
    double bx = w * (0.15 + 0.7 * t), by = h * (0.2 + 0.6 * std::fabs(std::sin(t * 3.14159 * 2)));
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        double d = std::hypot(x - bx, y - by);
        row[size_t(x)] = d < h * 0.12 ? 15 : GifPixelType((y * 12) / h);
      }
      EGifPutLine(gif, row.data(), w);
    }
  }
  GifFreeMapObject(map);
  EGifCloseFile(gif, &error);
}

TBitmap32 Logo() {
  TBitmap32 b(120, 40);
  // Must equal LogoTransparentColor in kManifest. The shapes are drawn without smoothing, so no
  // pixel mixes white with this colour and leaves a fringe.
  b.Clear(Color32(255, 0, 255));  // the logo's transparent colour
  for (int y = 4; y < 36; ++y)
    for (int x = 4; x < 116; ++x) {
      bool ring = std::hypot(x - 20.0, y - 20.0) < 15 && std::hypot(x - 20.0, y - 20.0) > 9;
      // Bars are six rows high with four-row gaps. (y * 7) % 70 equals 7 * (y % 10), so the right
      // limit moves from 28 to 63 pixels past x = 42 within a bar, giving it a slanted end.
      bool bar = x > 42 && (y % 10) > 3 && x < 42 + (y * 7) % 70;
      if (ring || bar) b.SetPixel(x, y, Color32(255, 255, 255));
    }
  return b;
}

TBitmap32 VignetteMask(int w, int h) {
  TBitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Each axis is scaled by its own half size, so the shape is an ellipse: d is 1 at the middle
      // of each side and about 1.41 in the corners.
      double dx = (x - w / 2.0) / (w / 2.0), dy = (y - h / 2.0) / (h / 2.0);
      double d = std::sqrt(dx * dx + dy * dy);
      // White up to d of about 0.72, then a linear fall to black at 1.05; d = 0.9 gives 0.45 *
      // 255, stored as 115.
      uint8_t v = Clamp(255 * std::min(1.0, std::max(0.0, (1.05 - d) * 3)));
      b.SetPixel(x, y, Color32(v, v, v));
    }
  return b;
}

// The file names here must match those RunDemo writes, and MaskIndex counts the [[masks]] entries
// from 0.
const char kManifest[] = R"(# A demo saver: generated pictures, an animated GIF, a logo and a mask.
strings = ["Demo Slideshow", "Demo Slideshow 1.0", "", "", "", "", "", "", "", "",
           "", "", "", "", "", "",
           [1, 10, 23, 34, 45, 57, 66, 69, 71, 72, 83, 87, 92, 99, 101, 103, 114, 115, 117]]
logo = "logo.png"

[fixed]
Seconds = 4
DisplayOrder = 0
EffectSpeed = 6
BackColor1 = 0x3A1E0A
BackColor2 = 0x000000
GradientStyle = 3
Stretch = 0
LogoPosition = 4
LogoMarginX = 24
LogoMarginY = 24
LogoTransparentColor = 0xFF00FF
ExitMouseMove = true
ExitMouseButton = true
ExitKeyboard = true

[[pictures]]
file = "dawn.jpg"
CaptionText = "Dawn over the hills"
CaptionSize = 20
CaptionColor = 0xFFFFFF
CaptionBackColor = 0x000000
CaptionTransparent = 1
CaptionAnchor = 5
CaptionY = 40

[[pictures]]
file = "rings.png"
SizeMode = 4

[[pictures]]
file = "dusk.jpg"
MaskIndex = 0
CaptionText = "Dusk"
CaptionSize = 16
CaptionColor = 0x40E0FF
CaptionBackColor = 0x202020
CaptionAnchor = 0
CaptionX = 30
CaptionY = 30

[[pictures]]
file = "bounce.gif"
SizeMode = 2

[[pictures]]
file = "noon.png"
PictureFlags = 1

[[masks]]
file = "vignette.png"
)";

int RunDemo(const std::vector<std::string>& args) {
  if (args.size() != 1) throw TUsageError("give one folder");
  fs::path dir = args[0];
  fs::create_directories(dir);
  SaveJpeg(Landscape(1280, 800, Color32(40, 60, 140), Color32(250, 150, 90), Color32(40, 90, 60), 0.3),
           dir / "dawn.jpg");
  SaveJpeg(Landscape(1024, 768, Color32(20, 20, 70), Color32(200, 80, 60), Color32(50, 40, 70), 0.7),
           dir / "dusk.jpg");
  SavePng(Landscape(900, 600, Color32(60, 140, 230), Color32(180, 220, 250), Color32(70, 150, 60), 0.55),
          (dir / "noon.png").string());
  SavePng(Pattern(640, 480, 0.0), (dir / "rings.png").string());
  SaveBouncingGif(dir / "bounce.gif", 320, 200, 24);
  SavePng(Logo(), (dir / "logo.png").string());
  SavePng(VignetteMask(256, 192), (dir / "vignette.png").string());
  // Written after all the content, so an exception from an earlier step leaves no new manifest.
  // The temporary stream closes at the end of this statement, before the path is printed.
  std::ofstream(dir / "demo.toml") << kManifest;
  std::printf("%s\n", (dir / "demo.toml").string().c_str());
  return 0;
}

}  // namespace

// A const at namespace scope is local to its file by default; extern lets other files link to this
// command, while RunDemo stays reachable only through it.
extern const TCommand kDemoCommand{"demo", "DIR",
                                   "write built-in demo content and its manifest DIR/demo.toml",
                                   "Pictures (JPEG, PNG), an animated GIF, a logo and a mask are generated;\n"
                                   "then: saverkit build DIR/demo.toml -o demo.scr\n",
                                   RunDemo};

}  // namespace saver
