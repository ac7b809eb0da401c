#pragma once
// The names nearest to a misspelt one, for messages that say what was probably meant: a
// manifest key ("Caption" for "CaptionText"), an effect name ("Cross Fade" for "Crossfade").
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace saver {

// Names are compared as a reader sees them: letter case, spaces and the marks '-', '_', '&' and
// '.' aside. The distance is then the number of letters to insert, delete or change, two
// neighbours swapped counting once. A name that begins another (or that another begins) is near
// it however many letters are missing; any other is near when at most a third of its letters
// (and at least two) differ. Returns the near candidates at the least distance, at most
// `limit` of them, in their given order; none when no candidate is near.
std::vector<std::string_view> NearestNames(std::string_view name, std::span<const std::string_view> candidates,
                                           size_t limit = 3);

// `; did you mean "A"?`, `; did you mean "A" or "B"?`, ...; empty for no names.
std::string DidYouMean(std::span<const std::string_view> names);

}  // namespace saver
