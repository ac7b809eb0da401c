#include "text/nearest_name.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace saver {
namespace {

TEST(NearestNames, SuggestsWhatAReaderWouldHaveMeant) {
  const std::array<std::string_view, 9> keys = {"CaptionText", "CaptionFont", "CaptionX",  "CaptionY", "Seconds",
                                                "Stretch",     "file",        "SizeMode", "Duration"};
  struct TCase {
    std::string_view Name;
    std::vector<std::string_view> Nearest;
  };
  const TCase cases[] = {
      {"captiontext", {"CaptionText"}},        // letter case aside
      {"Caption_Text", {"CaptionText"}},       // separators aside
      {"CaptoinText", {"CaptionText"}},        // two letters swapped
      {"Secnds", {"Seconds"}},                 // one letter missing
      {"Caption", {"CaptionX", "CaptionY"}},   // a beginning: the nearest completions
      {"Files", {"file"}},                     // another key's beginning and more
      {"Duraton", {"Duration"}},
      {"Colour", {}},                          // nothing near
      {"", {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Name));
    EXPECT_EQ(NearestNames(c.Name, keys), c.Nearest);
  }
  // Of equally near names, at most the limit, in the given order.
  EXPECT_EQ(NearestNames("Caption", keys, 1), std::vector<std::string_view>{"CaptionX"});
}

TEST(NearestNames, DidYouMeanListsTheNames) {
  EXPECT_EQ(DidYouMean({}), "");
  const std::array<std::string_view, 1> one = {"Crossfade"};
  EXPECT_EQ(DidYouMean(one), "; did you mean \"Crossfade\"?");
  const std::array<std::string_view, 3> three = {"A", "B", "C"};
  EXPECT_EQ(DidYouMean(three), "; did you mean \"A\", \"B\" or \"C\"?");
}

}  // namespace
}  // namespace saver
