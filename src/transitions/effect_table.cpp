// The effects by number: the family routine that plays each, the kind it passes, and the caption
// of the configuration panel's list, which also names the effect.
#include "transitions/effect_table.h"

#include <algorithm>
#include <string>

#include "text/nearest_name.h"

#include "transitions/families.h"

namespace saver {

// The position in the array is the effect number, while the second field counts from 1 again in
// each family: effect 23 calls PlayUnfold with kind 1, effect 71 calls PlayEllipse with kind 1. A
// routine interprets its kind through its own numbering, so moving a row means keeping its routine
// and kind together, and inserting one renumbers every effect after it. Entry 0 has a null routine
// and must not be called. The size is fixed by kEffectCount; rows missing at the end would compile
// as null routines and null names, which the lookups below can't read.
const std::array<TEffectInfo, kEffectCount + 1> kEffects = {{
    {nullptr, 0, ""},  // 0: no transition
    {PlaySlide, 1, "Slide From Up Left"},  // 1
    {PlaySlide, 2, "Slide From Up Right"},  // 2
    {PlaySlide, 3, "Slide From Bottom Right"},  // 3
    {PlaySlide, 4, "Slide From Bottom Left"},  // 4
    {PlaySlide, 5, "Slide From Left"},  // 5
    {PlaySlide, 6, "Slide From Right"},  // 6
    {PlaySlide, 7, "Slide From Bottom"},  // 7
    {PlaySlide, 8, "Slide From Up"},  // 8
    {PlaySlide, 9, "Door Close"},  // 9
    {PlaySlide, 10, "Door Open"},  // 10
    {PlaySlide, 11, "Close From Corners"},  // 11
    {PlaySlide, 12, "Iris Close"},  // 12
    {PlaySlide, 13, "Sliding Jaws Vertical"},  // 13
    {PlaySlide, 14, "Falling Columns"},  // 14
    {PlaySlide, 15, "Sliding Jaws Horizontal"},  // 15
    {PlaySlide, 16, "Sliding Columns"},  // 16
    {PlaySlide, 17, "Vertical Two Part Slide"},  // 17
    {PlaySlide, 18, "Horizontal Two Part Slide"},  // 18
    {PlaySlide, 19, "Sliding Columns From Sides"},  // 19
    {PlaySlide, 20, "Sliding Columns From Up & Bottom"},  // 20
    {PlaySlide, 21, "Blinds Slide Right"},  // 21
    {PlaySlide, 22, "Blinds Slide Left"},  // 22
    {PlayUnfold, 1, "Unfold From Left"},  // 23
    {PlayUnfold, 2, "Unfold From Right"},  // 24
    {PlayUnfold, 3, "Unfold From Up"},  // 25
    {PlayUnfold, 4, "Unfold From Bottom"},  // 26
    {PlayUnfold, 5, "Unfold From Up Left"},  // 27
    {PlayUnfold, 6, "Unfold From Up Right"},  // 28
    {PlayUnfold, 7, "Unfold From Bottom Right"},  // 29
    {PlayUnfold, 8, "Unfold From Bottom Left"},  // 30
    {PlayUnfold, 9, "Unfold From Both Sides"},  // 31
    {PlayUnfold, 10, "Unfold From Middle To Sides"},  // 32
    {PlayUnfold, 11, "Unfold From All Corners"},  // 33
    {PlayUnfold, 12, "Unfolding Iris"},  // 34
    {PlayUnfold, 13, "Unfolding Vertical Jaws"},  // 35
    {PlayUnfold, 14, "Unfolding Falling Columns"},  // 36
    {PlayUnfold, 15, "Unfolding Horizontal Jaws"},  // 37
    {PlayUnfold, 16, "Unfolding Horizontal Columns"},  // 38
    {PlayUnfold, 17, "Vertical Two Part Unfold"},  // 39
    {PlayUnfold, 18, "Horizontal Two Part Unfold"},  // 40
    {PlayUnfold, 19, "Unfolding Columns Horizontally"},  // 41
    {PlayUnfold, 20, "Unfolding Columns Vertically"},  // 42
    {PlayUnfold, 21, "Vertical Lines From Sides"},  // 43
    {PlayUnfold, 22, "Horizontal Lines From Up & Bottom"},  // 44
    {PlayUnfold, 23, "Vertical Lines From Left & Back"},  // 45
    {PlayUnfold, 24, "Horizontal Lines From Up & Back"},  // 46
    {PlayUnfold, 25, "Horizontal Lines From Left"},  // 47
    {PlayUnfold, 26, "Horizontal Lines From Right"},  // 48
    {PlayUnfold, 27, "Horizontal Lines From Left & Back"},  // 49
    {PlayUnfold, 28, "Horizontal Lines From Right & Back"},  // 50
    {PlayUnfold, 29, "Horizontal Lines From Both Sides"},  // 51
    {PlayUnfold, 30, "Vertical Lines From Up"},  // 52
    {PlayUnfold, 31, "Vertical Lines From Bottom"},  // 53
    {PlayUnfold, 32, "Vertical Lines From Up & Back"},  // 54
    {PlayUnfold, 33, "Vertical Lines From Bottom & Back"},  // 55
    {PlayUnfold, 34, "Vertical Lines From Up & Bottom"},  // 56
    {PlayUnfold, 35, "Cross Lines From Bottom Left"},  // 57
    {PlayUnfold, 36, "Cross Lines From Up Left"},  // 58
    {PlayUnfold, 37, "Cross Lines From Bottom Right"},  // 59
    {PlayUnfold, 38, "Cross Lines From Up Right"},  // 60
    {PlayUnfold, 39, "Sweep From Left"},  // 61
    {PlayUnfold, 40, "Sweep From Up"},  // 62
    {PlayUnfold, 41, "Download From Left"},  // 63
    {PlayUnfold, 42, "Download From Up"},  // 64
    {PlayLineDrop, 1, "Line Drop From Right"},  // 65
    {PlayLineDrop, 2, "Line Drop From Left"},  // 66
    {PlayLineDrop, 3, "Line Drop From Bottom"},  // 67
    {PlayLineDrop, 4, "Line Drop From Up"},  // 68
    {PlayBoxOut, 1, "Box Out"},  // 69
    {PlayBoxIn, 1, "Box In"},  // 70
    {PlayEllipse, 1, "Ellipse Out"},  // 71
    {PlayEllipse, 2, "Ellipse In"},  // 72
    {PlayEllipse, 3, "Ellipse From Left"},  // 73
    {PlayEllipse, 4, "Ellipse From Right"},  // 74
    {PlayEllipse, 5, "Ellipse From Up"},  // 75
    {PlayEllipse, 6, "Ellipse From Bottom"},  // 76
    {PlayPolygon, 1, "Diagonal Unfold From Up Left"},  // 77
    {PlayPolygon, 2, "Diagonal Unfold From Up Right"},  // 78
    {PlayPolygon, 3, "Diagonal Unfold From Bottom Right"},  // 79
    {PlayPolygon, 4, "Diagonal Unfold From Bottom Left"},  // 80
    {PlayPolygon, 5, "Propeller Clockwise"},  // 81
    {PlayPolygon, 6, "Propeller Counter-Clockwise"},  // 82
    {PlayPolygon, 7, "Clock"},  // 83
    {PlayPolygon, 8, "Clock Counter-Clockwise"},  // 84
    {PlayPolygon, 9, "Chaos Star"},  // 85
    {PlayPolygon, 10, "Window Washer"},  // 86
    {PlayPolygon, 11, "Triangles"},  // 87
    {PlayPolygon, 12, "Quarter Clock To Bottom Right"},  // 88
    {PlayPolygon, 13, "Quarter Clock To Up Left"},  // 89
    // Its hand turns about the upper right corner; the name it was once given, 89's, left a
    // name that chose 89 and a list with two equal lines.
    {PlayPolygon, 14, "Quarter Clock To Up Right"},  // 90
    {PlayPolygon, 15, "Quarter Clock To Bottom Left"},  // 91
    {PlayPolygon, 16, "Diamond In"},  // 92
    {PlayPolygon, 17, "Diamond Out"},  // 93
    {PlayPolygon, 18, "Diagonal Unfold From Corners 1"},  // 94
    {PlayPolygon, 19, "Diagonal Unfold From Corners 2"},  // 95
    {PlayRandomShapes, 1, "Random Horizontal Lines"},  // 96
    {PlayRandomShapes, 2, "Random Vertical Lines"},  // 97
    {PlayRandomShapes, 3, "Random Rectangles"},  // 98
    {PlayRandomShapes, 4, "Random Ellipses"},  // 99
    {PlayRandomShapes, 5, "Random Large Ellipses"},  // 100
    {PlaySweepInOut, 1, "Sweep From Inside Out"},  // 101
    {PlaySweepInOut, 2, "Sweep From Outside In"},  // 102
    {PlayZoom, 1, "Zoom In"},  // 103
    {PlayZoom, 2, "Zoom From Up Left"},  // 104
    {PlayZoom, 3, "Zoom From Up Right"},  // 105
    {PlayZoom, 4, "Zoom From Bottom Left"},  // 106
    {PlayZoom, 5, "Zoom From Bottom Right"},  // 107
    {PlayZoom, 6, "Zoom From Left"},  // 108
    {PlayZoom, 7, "Zoom From Up"},  // 109
    {PlayZoom, 8, "Zoom From Right"},  // 110
    {PlayZoom, 9, "Zoom From Bottom"},  // 111
    {PlayZoom, 10, "Zoom Door Close Horizontal"},  // 112
    {PlayZoom, 11, "Zoom Door Close Vertical"},  // 113
    {PlayZoom, 12, "Quattro Zoom In"},  // 114
    {PlayFade, 1, "Crossfade"},  // 115
    {PlayFade, 2, "Fade To Black"},  // 116
    {PlayFadeUnfold, 1, "Fade Unfold From Left"},  // 117
    {PlayFadeUnfold, 2, "Fade Unfold From Right"},  // 118
    {PlayFadeUnfold, 3, "Fade Unfold From Up"},  // 119
    {PlayFadeUnfold, 4, "Fade Unfold From Bottom"},  // 120
}};

// Compares the name with each caption in one pass and collects every match, so duplicates in a
// table show up as several numbers and not as the first one. The whole caption must match: "iris
// close" gives {12}, while "iris" gives an empty list.
std::vector<int32_t> EffectsNamed(std::string_view name, std::span<const TEffectInfo> table) {
  // Folds only the letters A to Z, independent of the locale; other characters, such as '&' and
  // digits, must match exactly.
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
  std::vector<int32_t> found;
  // Starts at 1 so that the empty caption of effect 0 can't match. An empty name thus finds
  // nothing in kEffects. A table of one entry or none skips the loop.
  for (size_t effect = 1; effect < table.size(); ++effect) {
    // Building the view measures the string up to its terminator, so each Name from entry 1 on
    // must be non-null.
    const std::string_view candidate = table[effect].Name;
    // The lengths are compared first because this form of std::equal takes its length from the
    // candidate alone and would read past the end of a shorter name.
    if (candidate.size() == name.size() &&
        std::equal(candidate.begin(), candidate.end(), name.begin(),
                   [&](char a, char b) { return lower(a) == lower(b); }))
      found.push_back(int32_t(effect));
  }
  // The numbers are in ascending order because the table was scanned in that order; the error
  // message below lists them as they come.
  return found;
}

// Turns the list from EffectsNamed into one number or an exception, so a returned value is always
// at least 1 and a valid index into the table passed. The two failures get different messages,
// since a misspelt name needs suggestions and an ambiguous one needs the numbers to choose from.
int32_t EffectNumberByName(std::string_view name, std::span<const TEffectInfo> table) {
  const std::vector<int32_t> found = EffectsNamed(name, table);
  if (found.size() == 1) return found[0];
  const std::string quoted = "\"" + std::string(name) + "\"";
  if (found.empty()) {
    // The candidates for a suggestion leave out entry 0, which would otherwise offer an empty
    // name. The views point at the captions themselves, so the strings are not copied and need
    // only live as long as the table.
    std::vector<std::string_view> names;
    for (size_t effect = 1; effect < table.size(); ++effect) names.emplace_back(table[effect].Name);
    throw TEffectNameError("no effect is named " + quoted + DidYouMean(NearestNames(name, names)));
  }
  // At least two numbers are left at this point. The first gets no separator, the last gets " and
  // ", and those between get a comma: 3, 7, 9 reads "3, 7 and 9". The parentheses around the
  // choice are needed because + binds tighter than ?:, and without them the number would be joined
  // to the last alternative only.
  std::string numbers;
  for (size_t i = 0; i < found.size(); ++i)
    numbers += (i == 0 ? "" : i + 1 == found.size() ? " and " : ", ") + std::to_string(found[i]);
  throw TEffectNameError(quoted + " names effects " + numbers + "; give the one meant by its number");
}

}  // namespace saver
