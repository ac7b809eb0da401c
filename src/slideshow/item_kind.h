#pragma once
// The kind of a slideshow item, by its stored extension compared upper-cased.
#include <array>
#include <string>
#include <string_view>

namespace saver {

inline std::string UpperExtension(std::string ext) {
  for (char& c : ext) c = char(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return ext;
}

// Flash movies.
inline constexpr std::array<std::string_view, 2> kFlashExtensions = {".SWF", ".FLA"};
// Videos: those of the media control interface's own devices, then the containers phones and
// cameras record (MPEG-4, QuickTime, Matroska, WebM).
inline constexpr std::array<std::string_view, 10> kVideoExtensions = {".ASF", ".WMV", ".AVI", ".MPEG", ".MPG",
                                                                      ".MP4", ".M4V", ".MOV", ".MKV", ".WEBM"};

inline bool IsFlashExt(const std::string& ext) {
  const std::string u = UpperExtension(ext);
  for (std::string_view flash : kFlashExtensions)
    if (u == flash) return true;
  return false;
}

inline bool IsVideoExt(const std::string& ext) {
  const std::string u = UpperExtension(ext);
  for (std::string_view video : kVideoExtensions)
    if (u == video) return true;
  return false;
}

// A Windows metafile: drawn by the system's metafile support, which only Windows has.
inline bool IsMetafileExt(const std::string& ext) {
  const std::string u = UpperExtension(ext);
  return u == ".WMF" || u == ".EMF";
}

inline bool IsGifExt(const std::string& ext) { return UpperExtension(ext) == ".GIF"; }

}  // namespace saver
