/*
 * Reads one section of a caption table into two parallel lists, where a source and its translation
 * share an index, and looks captions up by linear search.
 */
#include "settings/translations.h"

namespace saver {

namespace {

constexpr std::string_view kLineBreak = "\r\n";
constexpr std::string_view kLineBreakMark = "#13";

// The search resumes after the inserted text, so a replacement is not scanned again; from must not
// be empty, or the loop would not end.
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

}  // namespace

void TTranslations::LoadTranslations(const std::string& table, std::string_view section) {
  std::string current;
  size_t start = 0;
  while (start <= table.size()) {
    // Lines end with CR LF, CR or LF.
    size_t end = table.find_first_of("\r\n", start);
    if (end == std::string::npos) end = table.size();
    const std::string line = table.substr(start, end - start);
    const size_t equals = line.find('=');
    if (equals == std::string::npos) {
      current = line;
    } else if (current == section) {
      // Only the first "=" splits the line: "a=b=c" gives the source "a" and the translation
      // "b=c".
      FSources.push_back(line.substr(0, equals));
      FTranslations.push_back(line.substr(equals + 1));
    }
    if (end == table.size()) break;
    start = end + (table.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
}

std::string TTranslations::Translate(const std::string& text) const {
  // A caption of A, CR LF, B is looked up as "A#13B".
  const std::string key = ReplaceAll(text, kLineBreak, kLineBreakMark);
  for (size_t i = 0; i < FSources.size(); ++i)
    if (FSources[i] == key) return ReplaceAll(FTranslations[i], kLineBreakMark, kLineBreak);
  return text;
}

void TTranslations::FreeTranslations() {
  FSources.clear();
  FTranslations.clear();
}

}  // namespace saver
