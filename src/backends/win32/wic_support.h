#pragma once
// What the imaging-component readers share: COM on the calling thread for the length of a read,
// the imaging factory, opening a file or bytes with the decoder of one container format, and
// copying a frame out as straight-alpha BGRA. Every failure becomes TPictureError.
#include "backends/win32/windows_api.h"
#include <wincodec.h>
#include <wrl/client.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "draw/bitmap32.h"
#include "pictures/picture_reader.h"

namespace saver::wic {

using Microsoft::WRL::ComPtr;

// Throws TPictureError("<what>: <path> (0x<hr>)") when `hr` is a failure.
void Check(HRESULT hr, const char* what, const std::string& path);

// COM on the calling thread while a reader runs, in the apartment model of a window program's
// main thread. A thread that already has COM keeps it, in whichever model it chose.
class TComScope {
 public:
  TComScope();
  ~TComScope();
  TComScope(const TComScope&) = delete;
  TComScope& operator=(const TComScope&) = delete;

 private:
  bool FUninitialize = false;
};

class TWicReader {
 public:
  TWicReader();  // throws TPictureError when the imaging component is missing

  IWICImagingFactory* Factory() const { return FFactory.Get(); }

  // The decoder of a file or of bytes in memory (which must outlive it). The extension chooses
  // the reader, not the content: bytes of another container format are refused, as the
  // libraries of the other platforms refuse them.
  ComPtr<IWICBitmapDecoder> OpenFile(const std::string& path, const GUID& container, const char* kind);
  ComPtr<IWICBitmapDecoder> OpenMemory(std::span<const uint8_t> data, const GUID& container,
                                       const char* kind);

  // Frame `index` of the decoder.
  ComPtr<IWICBitmapFrameDecode> Frame(IWICBitmapDecoder* decoder, uint32_t index, const std::string& path);

  // `source` in pixel format `format`: itself when it has that format, else through a converter.
  ComPtr<IWICBitmapSource> Converted(IWICBitmapSource* source, const GUID& format, const std::string& path);

  // The whole source as BGRA with straight alpha (opaque where the format has none).
  TBitmap32 ToBgra(IWICBitmapSource* source, const std::string& path);

 private:
  TComScope FCom;
  ComPtr<IWICImagingFactory> FFactory;
};

// The source's size, refused when empty or above kMaxPicturePixels: sizes are checked before
// anything is allocated for the pixels.
TPictureSize CheckedSize(IWICBitmapSource* source, const std::string& path);

// Rows [top, top + rows) of a source of 32-bit pixels, `width` pixels each, into `out`.
void CopyRows(IWICBitmapSource* source, int32_t width, int32_t top, int32_t rows, void* out,
              const std::string& path);

// Metadata of a frame or a whole file by query path ("/imgdesc/Left"): false when absent.
bool QueryNumber(IWICMetadataQueryReader* reader, const wchar_t* name, int64_t& value);
// A byte-vector item ("/appext/Application"); empty when absent.
std::vector<uint8_t> QueryBytes(IWICMetadataQueryReader* reader, const wchar_t* name);

}  // namespace saver::wic
