#pragma once
// Photos in the formats phones and cameras write now (WebP, AVIF, HEIC, JPEG XL). The player reads
// none of them, so that every saver stays readable by every player: `saverkit build` decodes them
// here, upright, and stores them as JPEG, or as PNG when they have transparency.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "draw/bitmap32.h"

namespace saver {

// The extensions of the formats converted here, lower-case with their dot.
inline constexpr std::array<std::string_view, 5> kConvertedPhotoExtensions = {".webp", ".avif", ".heic", ".heif",
                                                                             ".jxl"};

// True for the extensions (any case, with the dot) of the formats converted here.
bool IsConvertedPhotoExt(const std::string& ext);

// The photo's pixels, turned as its orientation says. Throws std::runtime_error with the reason.
TBitmap32 DecodeConvertedPhoto(const std::filesystem::path& path, const std::string& ext);

// True when some pixel is not fully opaque.
bool HasTransparency(const TBitmap32& picture);

// How finely a JPEG keeps colour: none (grey), at every pixel, or at half the resolution.
enum class TJpegChroma { Grey, Full, Half };

// The picture as JPEG bytes (alpha dropped). Throws std::runtime_error.
std::vector<uint8_t> EncodeJpeg(const TBitmap32& picture, int quality, TJpegChroma chroma);

// The picture as a JPEG file of high quality. Throws std::runtime_error.
void SaveJpeg(const TBitmap32& picture, const std::filesystem::path& path);

}  // namespace saver
