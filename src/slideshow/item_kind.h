#pragma once
// The kind of a slideshow item, by its stored extension compared upper-cased.
#include <string>

namespace saver {

inline std::string UpperExtension(std::string ext) {
  for (char& c : ext) c = char(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return ext;
}

inline bool IsFlashExt(const std::string& ext) {
  const std::string u = UpperExtension(ext);
  return u == ".SWF" || u == ".FLA";
}

inline bool IsVideoExt(const std::string& ext) {
  const std::string u = UpperExtension(ext);
  return u == ".ASF" || u == ".WMV" || u == ".AVI" || u == ".MPEG" || u == ".MPG";
}

// A Windows metafile: drawn by the system's metafile support, which only Windows has.
inline bool IsMetafileExt(const std::string& ext) {
  const std::string u = UpperExtension(ext);
  return u == ".WMF" || u == ".EMF";
}

inline bool IsGifExt(const std::string& ext) { return UpperExtension(ext) == ".GIF"; }

}  // namespace saver
