// Damaged files of every format: a good file of each kind cut at several lengths must be
// rejected with TPictureError; with any single byte changed it must decode or be rejected, never
// crash, hang or throw anything else. Run it under AddressSanitizer to see reads out of bounds.
#include <gtest/gtest.h>

#include <set>

#include "backends/codecs/png_file.h"
#include "picture_fixtures.h"
#include "pictures/gif_animation.h"
#include "pictures/picture_reader.h"

namespace saver::testing {
namespace {

struct TFixture {
  std::string Name;  // with the extension that picks the reader
  TBytes Bytes;
};

class DamagedFilesTest : public PictureTest {
 protected:
  void SetUp() override {
    PictureTest::SetUp();
    FFixtures = MakeFixtures();
  }

  std::vector<TFixture> MakeFixtures() {
    std::vector<TFixture> out;
    const TBitmap32 photo = PhotoLike(13, 7);
    {
      TDibSpec s;
      s.Width = 13;
      s.Height = 7;
      std::vector<TBytes> rows(7);
      for (TBytes& r : rows) r.assign(13 * 3, 0x5A);
      s.Pixels = PadRows(rows);
      out.push_back({"rgb.bmp", BmpFile(s)});
      s.BitCount = 8;
      s.Palette = {kBlack32, kWhite32, Color32(1, 2, 3)};
      s.ColorsUsed = 3;
      for (TBytes& r : rows) r.assign(13, 2);
      s.Pixels = PadRows(rows);
      out.push_back({"palette.dib", BmpFile(s)});
      s.Compression = 1;
      s.Pixels.clear();
      for (int y = 0; y < 7; ++y) Append(s.Pixels, {13, 1, 0, 0});
      s.Pixels.back() = 1;  // the last line ends the bitmap
      // A changed width or height must not make the few bytes of runs stand for a huge picture.
      out.push_back({"rle8.rle", BmpFile(s)});
      s.BitCount = 4;
      s.Compression = 2;
      s.Pixels.clear();
      for (int y = 0; y < 7; ++y) Append(s.Pixels, {0, 5, 0x12, 0x01, 0x20, 0, 8, 0x21, 0, 0});
      s.Pixels.back() = 1;
      out.push_back({"rle4.bmp", BmpFile(s)});
      TDibSpec icon;
      icon.Width = 4;
      icon.Height = 4;
      std::vector<TBytes> iconRows(4, TBytes(12, 0x33));
      icon.Pixels = PadRows(iconRows);
      out.push_back({"bmp.ico", IcoFile({{IconDib(icon, {{0x90}, {0}, {0}, {0x10}}), 4, 4, 24}})});
    }
    {
      SavePng(photo, PathOf("p.png"));
      out.push_back({"image.png", ReadBytes(PathOf("p.png"))});
      out.push_back({"png.ico", IcoFile({{ReadBytes(PathOf("p.png")), 13, 7, 32}})});
    }
    {
      WriteJpeg(PathOf("p.jpg"), photo, 90);
      out.push_back({"baseline.jpg", ReadBytes(PathOf("p.jpg"))});
      WriteJpeg(PathOf("q.jpg"), photo, 90, 3, true);
      out.push_back({"progressive.jpeg", ReadBytes(PathOf("q.jpg"))});
    }
    {
      TTiffSpec s;
      s.Width = 13;
      s.Height = 7;
      s.Data.resize(13 * 7 * 3);
      for (size_t i = 0; i < s.Data.size(); ++i) s.Data[i] = uint8_t(i * 7);
      WriteTiff(PathOf("p.tif"), {s});
      out.push_back({"plain.tif", ReadBytes(PathOf("p.tif"))});
      s.Compression = COMPRESSION_LZW;
      WriteTiff(PathOf("q.tif"), {s});
      out.push_back({"lzw.tiff", ReadBytes(PathOf("q.tif"))});
    }
    {
      TGifSpec spec;
      spec.Width = 5;
      spec.Height = 4;
      spec.GlobalMap = {kBlack32, kWhite32, Color32(9, 8, 7)};
      spec.LoopName = "NETSCAPE2.0";
      TGifFrameSpec a;
      a.Width = 5, a.Height = 4, a.Indices.assign(20, 1);
      a.Indices[3] = 2;
      TGifFrameSpec b = a;
      b.Left = 1, b.Top = 1, b.Width = 3, b.Height = 2, b.Indices.assign(6, 0);
      b.Interlaced = true;
      b.Disposal = DISPOSE_PREVIOUS;
      b.Transparent = 1;
      spec.Frames = {a, b};
      WriteGif(PathOf("p.gif"), spec);
      out.push_back({"anim.gif", ReadBytes(PathOf("p.gif"))});
    }
    return out;
  }

  // Decodes as the slideshow does: the picture, and for a GIF every frame.
  void Decode(const std::string& path, bool gif) {
    TPictureSize full;
    LoadPictureForTarget(path, 4, 4, full);
    if (gif) {
      TGifAnimation animation(path);
      for (int32_t i = 0; i < animation.FrameCount(); ++i) animation.Frame(i);
    }
  }

  std::vector<TFixture> FFixtures;
};

TEST_F(DamagedFilesTest, GoodFixturesDecode) {
  for (const TFixture& f : FFixtures)
    EXPECT_NO_THROW(Decode(Write(f.Name, f.Bytes), f.Name.ends_with(".gif"))) << f.Name;
}

TEST_F(DamagedFilesTest, TruncatedFilesAreRejected) {
  for (const TFixture& f : FFixtures) {
    const size_t n = f.Bytes.size();
    std::set<size_t> cuts = {0, 1, 2, 8, 14, 30, n / 4, n / 2, n * 3 / 4, n - 2, n - 1};
    for (size_t cut : cuts) {
      if (cut >= n) continue;
      // A PNG whose pixels are complete but whose closing chunk (12 bytes) is cut loses nothing:
      // libpng shows it.
      if (f.Name.ends_with(".png") && cut >= n - 12) continue;
      const TBytes bytes(f.Bytes.begin(), f.Bytes.begin() + std::ptrdiff_t(cut));
      EXPECT_THROW(Decode(Write(f.Name, bytes), f.Name.ends_with(".gif")), TPictureError)
          << f.Name << " cut to " << cut << " of " << n << " bytes";
    }
  }
}

TEST_F(DamagedFilesTest, BrokenSignaturesAreRejected) {
  for (const TFixture& f : FFixtures) {
    TBytes bytes = f.Bytes;
    // ICO: the type field; the others: the first byte of the signature.
    bytes[f.Name.ends_with(".ico") ? 2 : 0] ^= 0x40;
    EXPECT_THROW(Decode(Write(f.Name, bytes), f.Name.ends_with(".gif")), TPictureError) << f.Name;
  }
}

TEST_F(DamagedFilesTest, AnyChangedByteDecodesOrIsRejected) {
  for (const TFixture& f : FFixtures) {
    for (size_t i = 0; i < f.Bytes.size(); ++i) {
      for (uint8_t change : {uint8_t(0xFF), uint8_t(0x01), uint8_t(0x80)}) {
        TBytes bytes = f.Bytes;
        bytes[i] ^= change;
        try {
          Decode(Write(f.Name, bytes), f.Name.ends_with(".gif"));
        } catch (const TPictureError&) {
        } catch (const std::exception& e) {
          ADD_FAILURE() << f.Name << " byte " << i << " ^ " << int(change) << ": " << e.what();
        }
      }
    }
  }
}

TEST_F(DamagedFilesTest, MissingAndEmptyFilesAreRejected) {
  for (const char* name : {"none.bmp", "none.ico", "none.jpg", "none.png", "none.tif", "none.gif"}) {
    EXPECT_THROW(LoadPicture(PathOf(name)), TPictureError) << name;
    EXPECT_THROW(LoadPicture(Write(name, {})), TPictureError) << name;
  }
}

}  // namespace
}  // namespace saver::testing
