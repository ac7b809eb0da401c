#pragma once
// The caption translations a package may carry (its text 17): lines "source=translation" under a
// section line, looked up by exact source text. A line break inside a caption is written "#13".
#include <string>
#include <string_view>
#include <vector>

namespace saver {

// The section of the table that the configuration panel reads.
inline constexpr std::string_view kTranslationSection = "Screen Saver";

class TTranslations {
 public:
  // Takes the "source=translation" lines of `section` (exact, case-sensitive) from `table`. A
  // line without "=" names the section of the lines after it.
  void LoadTranslations(const std::string& table, std::string_view section);
  // The translation of `text`, the first matching line winning; `text` itself when none matches.
  std::string Translate(const std::string& text) const;
  void FreeTranslations();
  size_t Count() const { return FSources.size(); }

 private:
  std::vector<std::string> FSources;
  std::vector<std::string> FTranslations;
};

}  // namespace saver
