// GIF files through the imaging component's decoder: the blocks of the file come from its
// metadata (logical screen, image descriptors, graphic control and application extensions), the
// colour tables from its palettes and every frame's indices from the frame in its own 8-bit
// indexed form, so that TGifAnimation composes the frames as on the other platforms.
#include "backends/win32/wic_decoders.h"

#include <cstring>
#include <string>

#include "backends/win32/wic_support.h"
#include "pictures/codecs.h"
#include "pictures/gif_data.h"

namespace saver::wic {

namespace {

using wic::ComPtr;

// The colour table as the file stores it. The decoder makes a frame's transparent colour
// transparent in its palette; the table itself has opaque colours only.
std::vector<TColor32> PaletteOf(wic::TWicReader& reader, IWICBitmapDecoder* decoder,
                                IWICBitmapFrameDecode* frame, const std::string& path) {
  ComPtr<IWICPalette> palette;
  wic::Check(reader.Factory()->CreatePalette(&palette), "no palette", path);
  const HRESULT hr = frame ? frame->CopyPalette(palette.Get()) : decoder->CopyPalette(palette.Get());
  wic::Check(hr, "GIF colour table cannot be read", path);
  UINT count = 0;
  wic::Check(palette->GetColorCount(&count), "GIF colour table cannot be read", path);
  std::vector<WICColor> colours(count);
  if (count > 0) wic::Check(palette->GetColors(count, colours.data(), &count), "GIF colour table cannot be read", path);
  std::vector<TColor32> table;
  table.reserve(count);
  for (UINT i = 0; i < count; ++i) table.push_back(TColor32(colours[i]) | 0xFF000000u);
  return table;
}

// More application extensions than a file has any use for are not looked through.
constexpr int kMaxApplicationExtensions = 64;

// The application extension of the animation loop, under either of the names writers use.
bool IsLoopExtension(const std::vector<uint8_t>& application) {
  return application.size() >= 11 && (std::memcmp(application.data(), "NETSCAPE2.0", 11) == 0 ||
                                      std::memcmp(application.data(), "ANIMEXTS1.0", 11) == 0);
}

int64_t NumberOr(IWICMetadataQueryReader* query, const wchar_t* name, int64_t fallback) {
  int64_t value = fallback;
  return wic::QueryNumber(query, name, value) ? value : fallback;
}

int64_t Required(IWICMetadataQueryReader* query, const wchar_t* name, const std::string& path) {
  int64_t value = 0;
  if (!wic::QueryNumber(query, name, value)) throw TPictureError("GIF file cannot be decoded: " + path);
  return value;
}

TGifFrameData ReadFrame(wic::TWicReader& reader, IWICBitmapDecoder* decoder, uint32_t index,
                        const std::vector<TColor32>& globalPalette, TGifFrameBudget& budget,
                        const std::string& path) {
  ComPtr<IWICBitmapFrameDecode> frame = reader.Frame(decoder, index, path);
  ComPtr<IWICMetadataQueryReader> query;
  wic::Check(frame->GetMetadataQueryReader(&query), "GIF frame without its descriptor", path);

  TGifFrameData data;
  const int32_t left = int32_t(Required(query.Get(), L"/imgdesc/Left", path));
  const int32_t top = int32_t(Required(query.Get(), L"/imgdesc/Top", path));
  const int32_t width = int32_t(Required(query.Get(), L"/imgdesc/Width", path));
  const int32_t height = int32_t(Required(query.Get(), L"/imgdesc/Height", path));
  if (width <= 0 || height <= 0 || uint64_t(width) * uint64_t(height) > kMaxPicturePixels)
    throw TPictureError("GIF file cannot be decoded: " + path);
  budget.Take(uint64_t(width) * uint64_t(height));
  data.Rect = TRect{left, top, left + width, top + height};

  // A frame's indices mean nothing without a colour table: the file is damaged.
  if (NumberOr(query.Get(), L"/imgdesc/LocalColorTableFlag", 0) != 0)
    data.Palette = PaletteOf(reader, decoder, frame.Get(), path);
  else
    data.Palette = globalPalette;
  if (data.Palette.empty()) throw TPictureError("GIF frame without colours: " + path);

  WICPixelFormatGUID format{};
  wic::Check(frame->GetPixelFormat(&format), "GIF frame cannot be decoded", path);
  UINT frameWidth = 0, frameHeight = 0;
  wic::Check(frame->GetSize(&frameWidth, &frameHeight), "GIF frame cannot be decoded", path);
  if (format != GUID_WICPixelFormat8bppIndexed || frameWidth != UINT(width) || frameHeight != UINT(height))
    throw TPictureError("GIF frame cannot be decoded: " + path);
  data.Indices.resize(size_t(width) * size_t(height));
  wic::Check(frame->CopyPixels(nullptr, UINT(width), UINT(data.Indices.size()), data.Indices.data()),
             "GIF frame cannot be decoded", path);

  // Without a graphic control extension a frame has no delay, disposal or transparency.
  int64_t disposal = 0;
  if (wic::QueryNumber(query.Get(), L"/grctlext/Disposal", disposal)) {
    // The reserved codes 4 to 7 leave the frame in place, as no disposal does.
    data.Disposal = disposal >= 0 && disposal <= 3 ? TGifDisposal(disposal) : TGifDisposal::Unspecified;
    data.Delay = int32_t(NumberOr(query.Get(), L"/grctlext/Delay", 0)) * 10;
    if (NumberOr(query.Get(), L"/grctlext/TransparencyFlag", 0) != 0)
      data.Transparent = int32_t(NumberOr(query.Get(), L"/grctlext/TransparentColorIndex", -1));
  }
  return data;
}

}  // namespace

TGifData DecodeGif(const std::string& path) {
  wic::TWicReader reader;
  ComPtr<IWICBitmapDecoder> decoder = reader.OpenFile(path, GUID_ContainerFormatGif, "GIF");
  ComPtr<IWICMetadataQueryReader> query;
  wic::Check(decoder->GetMetadataQueryReader(&query), "GIF file without its screen descriptor", path);
  UINT frames = 0;
  wic::Check(decoder->GetFrameCount(&frames), "GIF file cannot be decoded", path);
  if (frames < 1) throw TPictureError("GIF file cannot be decoded: " + path);

  TGifData data;
  data.Width = int32_t(Required(query.Get(), L"/logscrdesc/Width", path));
  data.Height = int32_t(Required(query.Get(), L"/logscrdesc/Height", path));
  if (data.Width <= 0 || data.Height <= 0 || uint64_t(data.Width) * uint64_t(data.Height) > kMaxPicturePixels)
    throw TPictureError("GIF screen size out of range: " + path);
  if (NumberOr(query.Get(), L"/logscrdesc/GlobalColorTableFlag", 0) != 0)
    data.Palette = PaletteOf(reader, decoder.Get(), nullptr, path);
  data.BackgroundIndex = int32_t(NumberOr(query.Get(), L"/logscrdesc/BackgroundColorIndex", 0));
  // The file's application extensions, in order, until there is no further one. The format puts
  // the loop's right after the colour table; one that stands after a frame (which giflib would
  // see) is not among the decoder's metadata.
  for (int i = 0; i < kMaxApplicationExtensions && !data.Loops; ++i) {
    const std::vector<uint8_t> application =
        wic::QueryBytes(query.Get(), (L"/[" + std::to_wstring(i) + L"]appext/Application").c_str());
    if (application.empty()) break;
    data.Loops = IsLoopExtension(application);
  }
  TGifFrameBudget budget(PictureFileBytes(path), path);
  for (uint32_t i = 0; i < frames; ++i)
    data.Frames.push_back(ReadFrame(reader, decoder.Get(), i, data.Palette, budget, path));
  return data;
}

}  // namespace saver::wic
