/*
 * Turns imaging component calls into the steps the picture readers share: opening a file or a
 * block of memory, confirming its format, fetching a frame, and converting and copying its pixels.
 * Data flows from a decoder to a frame, through an optional format converter, into rows of 32-bit
 * pixels. Failed calls on that path become TPictureError through Check, while the metadata queries
 * report a missing item by their return value so that callers can fall back to a default. COM must
 * be running on the thread before the factory is created.
 */
#include "backends/win32/wic_support.h"

#include <cstdio>
#include <cstring>

#include "backends/win32/windows_text.h"
#include "pictures/codecs.h"

namespace saver::wic {

// Any success code passes, S_FALSE included. A failure such as E_FAIL ends the message with
// "(0x80004005)"; those ten characters and the NUL fit the buffer.
void Check(HRESULT hr, const char* what, const std::string& path) {
  if (SUCCEEDED(hr)) return;
  char code[16];
  std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(hr));
  throw TPictureError(std::string(what) + ": " + path + " (" + code + ")");
}

TComScope::TComScope() {
  const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  // S_FALSE still counts a use that must be balanced; RPC_E_CHANGED_MODE means COM is there in
  // the other model, which serves the imaging component as well.
  FUninitialize = SUCCEEDED(hr);
  // A refused call adds no use of COM, so in the changed-mode case FUninitialize stays false and
  // the destructor leaves the other user's COM running.
  if (FAILED(hr) && hr != RPC_E_CHANGED_MODE) Check(hr, "COM cannot start for the picture readers", "");
}

// COM counts its uses per thread, so the scope must end on the thread that began it.
TComScope::~TComScope() {
  if (FUninitialize) CoUninitialize();
}

TWicReader::TWicReader() {
  Check(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&FFactory)),
        "the imaging component is not available", "");
}

namespace {

// The component picks a decoder by itself and is not told which format the caller wants. Without
// this comparison a PNG named .jpg could be read as if it were a JPEG.
void CheckContainer(IWICBitmapDecoder* decoder, const GUID& container, const char* kind,
                    const std::string& path) {
  GUID actual{};
  Check(decoder->GetContainerFormat(&actual), "unknown container format", path);
  if (actual != container) throw TPictureError(std::string("not a ") + kind + " file: " + path);
}

}  // namespace

ComPtr<IWICBitmapDecoder> TWicReader::OpenFile(const std::string& path, const GUID& container,
                                               const char* kind) {
  ComPtr<IWICBitmapDecoder> decoder;
  const HRESULT hr = FFactory->CreateDecoderFromFilename(WideFromUtf8(path).c_str(), nullptr, GENERIC_READ,
                                                         WICDecodeMetadataCacheOnDemand, &decoder);
  // A missing file gets a plain message without the HRESULT.
  if (hr == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) || hr == HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND))
    throw TPictureError("cannot open " + path);
  Check(hr, (std::string("not a readable ") + kind + " file").c_str(), path);
  CheckContainer(decoder.Get(), container, kind, path);
  return decoder;
}

// The stream refers to the caller's bytes and does not copy them, so `data` must outlive the
// decoder and its frames.
ComPtr<IWICBitmapDecoder> TWicReader::OpenMemory(std::span<const uint8_t> data, const GUID& container,
                                                 const char* kind) {
  const std::string what = std::string(kind) + " image";
  // The stream takes a 32-bit length; 4294967296 bytes would be cut to 0 by the cast below.
  if (data.empty() || data.size() > MAXDWORD) throw TPictureError("not a readable " + what);
  ComPtr<IWICStream> stream;
  Check(FFactory->CreateStream(&stream), "no stream for", what);
  Check(stream->InitializeFromMemory(const_cast<BYTE*>(data.data()), DWORD(data.size())), "no stream for", what);
  ComPtr<IWICBitmapDecoder> decoder;
  Check(FFactory->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand, &decoder),
        "not readable", what);
  CheckContainer(decoder.Get(), container, kind, what);
  return decoder;
}

ComPtr<IWICBitmapFrameDecode> TWicReader::Frame(IWICBitmapDecoder* decoder, uint32_t index,
                                                const std::string& path) {
  ComPtr<IWICBitmapFrameDecode> frame;
  Check(decoder->GetFrame(index, &frame), "picture without frames", path);
  return frame;
}

// The product is taken in 64 bits, since 65536 x 65536 would wrap to 0 in 32 and pass the limit.
TPictureSize CheckedSize(IWICBitmapSource* source, const std::string& path) {
  UINT width = 0, height = 0;
  Check(source->GetSize(&width, &height), "picture without a size", path);
  if (width == 0 || height == 0) throw TPictureError("empty picture: " + path);
  // Rows are addressed with 32-bit strides: the width alone must stay within them too.
  if (uint64_t(width) * height > kMaxPicturePixels || width > kMaxPicturePixels / 4)
    throw TPictureError("picture too large: " + path);
  return TPictureSize{int32_t(width), int32_t(height)};
}

// A source already in the wanted format is returned itself, with one more reference. Otherwise the
// converter does its work when pixels are copied from it, so a band of rows can be converted
// without the whole picture.
ComPtr<IWICBitmapSource> TWicReader::Converted(IWICBitmapSource* source, const GUID& format,
                                              const std::string& path) {
  WICPixelFormatGUID own{};
  Check(source->GetPixelFormat(&own), "unknown pixel format", path);
  if (own == format) return ComPtr<IWICBitmapSource>(source);
  ComPtr<IWICFormatConverter> converter;
  Check(FFactory->CreateFormatConverter(&converter), "no format converter", path);
  Check(converter->Initialize(source, format, WICBitmapDitherTypeNone, nullptr, 0.0, WICBitmapPaletteTypeCustom),
        "pixels cannot be converted", path);
  return converter;
}

// The source must have 4 bytes per pixel, and `out` must hold width * rows * 4 bytes, a total that
// has to fit 32 bits. Rows are packed without padding: 8 rows of 100 pixels use a stride of 400
// and fill 3200 bytes.
void CopyRows(IWICBitmapSource* source, int32_t width, int32_t top, int32_t rows, void* out,
              const std::string& path) {
  const WICRect rect{0, top, width, rows};
  const UINT stride = UINT(width) * 4;
  Check(source->CopyPixels(&rect, stride, stride * UINT(rows), static_cast<BYTE*>(out)),
        "picture cannot be decoded", path);
}

TBitmap32 TWicReader::ToBgra(IWICBitmapSource* source, const std::string& path) {
  // The size is checked before the bitmap is allocated from it.
  const TPictureSize size = CheckedSize(source, path);
  TBitmap32 result(size.Width, size.Height);
  CopyRows(Converted(source, GUID_WICPixelFormat32bppBGRA, path).Get(), size.Width, 0, size.Height,
           result.Bits(), path);
  return result;
}

namespace {

// Frees what a query stored in the variant on every way out. It is initialised first because
// clearing reads the type field.
struct TPropVariant {
  PROPVARIANT Value;
  TPropVariant() { PropVariantInit(&Value); }
  ~TPropVariant() { PropVariantClear(&Value); }
};

}  // namespace

// `value` is written only when the result is true, so a default the caller put there survives a
// missing item or one of another type.
bool QueryNumber(IWICMetadataQueryReader* reader, const wchar_t* name, int64_t& value) {
  if (!reader) return false;
  TPropVariant v;
  if (FAILED(reader->GetMetadataByName(name, &v.Value))) return false;
  switch (v.Value.vt) {
    case VT_UI1: value = v.Value.bVal; return true;
    case VT_UI2: value = v.Value.uiVal; return true;
    case VT_UI4: value = v.Value.ulVal; return true;
    case VT_I1: value = v.Value.cVal; return true;
    case VT_I2: value = v.Value.iVal; return true;
    case VT_I4: value = v.Value.lVal; return true;
    // True is stored as -1 in a VARIANT_BOOL; the comparison makes it 1.
    case VT_BOOL: value = v.Value.boolVal != VARIANT_FALSE; return true;
    default: return false;
  }
}

// Empty means absent, of another type or without bytes alike; DecodeGif ends its search for
// extensions on it.
std::vector<uint8_t> QueryBytes(IWICMetadataQueryReader* reader, const wchar_t* name) {
  std::vector<uint8_t> bytes;
  if (!reader) return bytes;
  TPropVariant v;
  if (FAILED(reader->GetMetadataByName(name, &v.Value))) return bytes;
  if (v.Value.vt == (VT_VECTOR | VT_UI1) && v.Value.caub.pElems)
    bytes.assign(v.Value.caub.pElems, v.Value.caub.pElems + v.Value.caub.cElems);
  return bytes;
}

}  // namespace saver::wic
