/*
 * Finds likely meanings of a misspelt name and words them as a question. Both sides are folded to
 * a plain form, then compared by edit distance, and only the candidates tied at the smallest
 * distance are kept, in their original spelling.
 */
#include "text/nearest_name.h"

#include <algorithm>
#include <limits>

namespace saver {
namespace {

std::string Folded(std::string_view name) {
  std::string folded;
  for (char c : name) {
    if (c == ' ' || c == '-' || c == '_' || c == '&' || c == '.') continue;
    folded += c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
  }
  return folded;
}

// Insertions, deletions and changes, a swap of two neighbours counting as one.
size_t Distance(const std::string& a, const std::string& b) {
  const size_t n = a.size(), m = b.size();
  // Cell d[i][j] holds the cost of turning the first i letters of one name into the first j of the
  // other.
  std::vector<std::vector<size_t>> d(n + 1, std::vector<size_t>(m + 1));
  for (size_t i = 0; i <= n; ++i) d[i][0] = i;
  for (size_t j = 0; j <= m; ++j) d[0][j] = j;
  for (size_t i = 1; i <= n; ++i)
    for (size_t j = 1; j <= m; ++j) {
      const size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
      // Turning "fdae" into "fade" thus costs 1 rather than two changes.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[n][m];
}

}  // namespace

std::vector<std::string_view> NearestNames(std::string_view name, std::span<const std::string_view> candidates,
                                           size_t limit) {
  const std::string wanted = Folded(name);
  std::vector<std::string_view> nearest;
  if (wanted.empty()) return nearest;
  size_t best = std::numeric_limits<size_t>::max();
  // Five folded letters allow a distance of 2, twelve allow 4.
  const size_t allowed = std::max<size_t>(2, wanted.size() / 3);
  for (std::string_view candidate : candidates) {
    const std::string folded = Folded(candidate);
    // "Caption" against "CaptionText" has distance 4, above its allowance of 2, and is admitted
    // only by this test.
    const bool begins = folded.starts_with(wanted) || wanted.starts_with(folded);
    const size_t distance = Distance(wanted, folded);
    if (!begins && distance > allowed) continue;
    // A closer candidate discards the earlier ones, so the limit counts only ties at the final
    // distance.
    if (distance < best) {
      best = distance;
      nearest.clear();
    }
    if (distance == best && nearest.size() < limit &&
        std::find(nearest.begin(), nearest.end(), candidate) == nearest.end())
      nearest.push_back(candidate);
  }
  return nearest;
}

std::string DidYouMean(std::span<const std::string_view> names) {
  if (names.empty()) return "";
  std::string text = "; did you mean ";
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
    text += "\"" + std::string(names[i]) + "\"";
  }
  return text + "?";
}

}  // namespace saver
