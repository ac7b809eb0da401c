// Regions: the measured constructor masks, set operations against a per-pixel reference, clip
// boxes, and copies through a region.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "draw/bitmap32.h"
#include "draw/brush_fill.h"
#include "draw/region.h"

namespace saver {
namespace {

// ---------------------------------------------------------------------------------------------
// The measured vectors. Each case opens with "== <title>" and may carry the region box, its
// rectangles and a mask (1 = inside) over a window a little larger than the region. Most titles
// are the constructor calls themselves and are parsed; the few that only describe their shape
// are built by the table below.

struct TMask {
  int32_t X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;  // inclusive window
  // One string per row from Y0 downwards; character 0 of a string is column X0.
  std::vector<std::string> Rows;
};

// An absent optional means its check is skipped. That differs from a present but empty rectangle
// list, which is compared and demands an empty region.
struct TVectorCase {
  std::string Title;
  std::optional<TRect> Box;
  std::optional<std::vector<TRect>> Rects;
  std::optional<TMask> Mask;
};

// Reads every "[l,t-r,b)" in the text, with right and bottom exclusive. The dash between the
// corners is a separator, so "[-3,2--1,4)" gives {-3, 2, -1, 4}.
std::vector<TRect> ParseRects(const std::string& text) {
  // The iterators keep a pointer to the expression, so it has to outlive them; being static also
  // saves compiling it for each line.
  static const std::regex kRect(R"(\[(-?\d+),(-?\d+)-(-?\d+),(-?\d+)\))");
  std::vector<TRect> rects;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), kRect); it != std::sregex_iterator();
       ++it)
    rects.push_back(TRect{std::stoi((*it)[1]), std::stoi((*it)[2]), std::stoi((*it)[3]),
                          std::stoi((*it)[4])});
  return rects;
}

std::vector<TVectorCase> LoadVectors() {
  std::ifstream in(std::string(SAVER_TEST_DATA_DIR) + "/gdi-region-vectors.txt");
  // An ASSERT cannot be used in a function that returns a value. With the file missing the loop
  // reads nothing, and the count check in the test stops there.
  EXPECT_TRUE(in) << "vector file missing";
  static const std::regex kMaskHead(R"(mask x=(-?\d+)\.\.(-?\d+) \(columns\), y=(-?\d+)\.\.(-?\d+))");
  static const std::regex kMaskRow(R"(^\s+(-?\d+) ([01]+)$)");
  std::vector<TVectorCase> cases;
  // True while indented lines still belong to the last case in the list.
  bool open = false;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("== ", 0) == 0) {
      cases.push_back(TVectorCase{line.substr(3), {}, {}, {}});
      open = true;
      continue;
    }
    // The first blank or unindented line closes the case, so indented lines inside a later note
    // are not taken for its data; the next title opens a case again.
    if (line.empty() || line[0] != ' ') {  // notes between or after the cases
      open = false;
      continue;
    }
    if (!open) continue;
    // The reference holds for this line alone: a later title grows the vector and may move its
    // elements.
    TVectorCase& c = cases.back();
    std::smatch m;
    if (line.find("GetRgnBox") != std::string::npos) {
      const auto rects = ParseRects(line);
      // With no rectangle or several on the line, the box stays unset and is not compared.
      if (rects.size() == 1) c.Box = rects[0];
    } else if (line.find("rects(") != std::string::npos) {
      c.Rects = ParseRects(line);
    } else if (std::regex_search(line, m, kMaskHead)) {
      // The heading gives both x limits before the y limits, while the mask stores a corner at a
      // time, hence groups 1, 3, 2, 4: "x=-1..8 (columns), y=-2..6" becomes X0=-1, Y0=-2, X1=8,
      // Y1=6.
      c.Mask = TMask{std::stoi(m[1]), std::stoi(m[3]), std::stoi(m[2]), std::stoi(m[4]), {}};
    } else if (c.Mask && std::regex_match(line, m, kMaskRow)) {
      // Rows are kept in the order they appear, without their printed row number. The test
      // compares their count and length with the window before it indexes them.
      c.Mask->Rows.push_back(m[2]);
    }
  }
  return cases;
}

// Collects each signed integer and ignores what stands between them, so "((0,0),(5,-3))" gives 0,
// 0, 5, -3. Point lists therefore come out flat, two values to a point.
std::vector<int32_t> ParseInts(const std::string& text) {
  std::vector<int32_t> values;
  static const std::regex kInt(R"(-?\d+)");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), kInt); it != std::sregex_iterator();
       ++it)
    values.push_back(std::stoi(it->str()));
  return values;
}

// One constructor call: "CreateRectRgn(l,t,r,b)", "CreateRoundRectRgn(l,t,r,b,w,h)",
// "CreateEllipticRgn(l,t,r,b)" or "CreatePolygonRgn((x,y),...) [WINDING|ALTERNATE]".
std::optional<TRegion> BuildCall(const std::string& call) {
  // The first "(" and the last ")" enclose the whole argument list, nested points included. A
  // caller must therefore cut off any later bracketed remark, or its numbers would be read as
  // arguments.
  const size_t open = call.find('(');
  const size_t close = call.rfind(')');
  if (open == std::string::npos || close == std::string::npos) return std::nullopt;
  const std::string name = call.substr(0, open);
  // The count of values is tested with the name in each branch below, before anything is indexed;
  // a wrong count falls through to nullopt.
  const std::vector<int32_t> v = ParseInts(call.substr(open, close - open + 1));
  if (name == "CreateRectRgn" && v.size() == 4) return TRegion::Rectangle(v[0], v[1], v[2], v[3]);
  if (name == "CreateEllipticRgn" && v.size() == 4) return TRegion::Ellipse(v[0], v[1], v[2], v[3]);
  if (name == "CreateRoundRectRgn" && v.size() == 6)
    return TRegion::RoundRect(v[0], v[1], v[2], v[3], v[4], v[5]);
  if (name == "CreatePolygonRgn" && v.size() % 2 == 0) {
    std::vector<TPoint> points;
    for (size_t i = 0; i < v.size(); i += 2) points.push_back(TPoint{v[i], v[i + 1]});
    // Without a mode word the surface default applies: alternate.
    const bool winding = call.substr(close + 1).find("WINDING") != std::string::npos;
    // The mode word is looked for behind the last ")", so callers have to leave it in the text
    // they pass.
    return TRegion::Polygon(points, winding ? TPolyFillMode::Winding : TPolyFillMode::Alternate);
  }
  return std::nullopt;
}

// The polygon calls end at the first ")" that closes the outer parenthesis.
size_t CallEnd(const std::string& text) {
  // Counts open brackets. In "CreatePolygonRgn((0,0),(5,0),(0,5)) WINDING" each point goes from 1
  // to 2 and back, and the last bracket brings the depth to 0; the result is the index just behind
  // it.
  int depth = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '(') ++depth;
    if (text[i] == ')' && --depth == 0) return i + 1;
  }
  // The brackets did not balance. As a length for substr this value takes the whole string, which
  // is how the right operand of a combination is then passed on.
  return std::string::npos;
}

// Tries a combination of two calls first, then a single call. Anything it cannot read gives
// nullopt, which the test reports as a case without a constructor.
std::optional<TRegion> BuildFromTitle(const std::string& title) {
  // The blanks around each word matter: without them "OR" would also be found inside "XOR", and
  // the outcome would depend on the order of the map.
  static const std::map<std::string, TCombineMode> kOps = {{" AND ", TCombineMode::And},
                                                           {" OR ", TCombineMode::Or},
                                                           {" XOR ", TCombineMode::Xor},
                                                           {" DIFF ", TCombineMode::Diff}};
  for (const auto& [word, mode] : kOps) {
    const size_t at = title.find(word);
    if (at == std::string::npos) continue;
    const auto a = BuildCall(title.substr(0, at));
    const std::string right = title.substr(at + word.size());
    // The right operand is cut behind its closing bracket, so that a remark after it cannot supply
    // the last ")" that BuildCall searches for.
    const auto b = BuildCall(right.substr(0, CallEnd(right)));
    if (!a || !b) return std::nullopt;
    return TRegion::Combine(*a, *b, mode);
  }
  const size_t end = CallEnd(title);
  if (end == std::string::npos) return std::nullopt;
  // Keep a fill-mode word that follows the call.
  const size_t word = title.find_first_of("(", end);
  // Cuts at the next "(" behind the call: of "CreatePolygonRgn(...) WINDING (note)" the part up to
  // the note stays, mode word included. Without a further bracket the whole title is passed.
  return BuildCall(title.substr(0, word == std::string::npos ? title.size() : word));
}

// Shapes named only by their description in the file.
const std::map<std::string, std::function<TRegion()>>& DescribedCases() {
  // The points go from each tip to the next but one, so the edges cross. The middle is enclosed
  // twice: alternate filling leaves it open and winding filling covers it. Static storage lets the
  // lambdas use the arrays without capturing them.
  static const TPoint kPentagram[] = {{10, 0}, {4, 18}, {19, 7}, {1, 7}, {16, 18}};
  static const TPoint kTriangle[] = {{0, 0}, {0, 5}, {5, 0}};
  static const std::map<std::string, std::function<TRegion()>> kCases = {
      {"CreatePolygonRgn axis-aligned box (1,1)-(7,5)",
       [] {
         const TPoint box[] = {{1, 1}, {7, 1}, {7, 5}, {1, 5}};
         return TRegion::Polygon(box, TPolyFillMode::Winding);
       }},
      {"pentagram ALTERNATE", [] { return TRegion::Polygon(kPentagram, TPolyFillMode::Alternate); }},
      {"pentagram WINDING", [] { return TRegion::Polygon(kPentagram, TPolyFillMode::Winding); }},
      {"CreatePolygonRgn 2 points (an empty region)",
       [] {
         const TPoint two[] = {{0, 0}, {5, 5}};
         return TRegion::Polygon(two, TPolyFillMode::Winding);
       }},
      {"CreatePolygonRgn 1 point (an empty region)",
       [] {
         const TPoint one[] = {{3, 3}};
         return TRegion::Polygon(one, TPolyFillMode::Winding);
       }},
      // The rectangles printed under this title are those of the same triangle with a valid
      // mode; an unknown mode makes no region.
      {"CreatePolygonRgn bad mode 7 (an empty region)",
       [] { return TRegion::Polygon(kTriangle, static_cast<TPolyFillMode>(7)); }},
      {"in-place: c = c OR e, c=[0,0,4,4) e=[2,2,6,6)",
       [] {
         // Assigns the result to one of its own operands. The union has three bands: columns 0..4
         // in rows 0..2, 0..6 in rows 2..4 and 2..6 in rows 4..6, all ends exclusive.
         TRegion c = TRegion::Rectangle(0, 0, 4, 4);
         c = TRegion::Combine(c, TRegion::Rectangle(2, 2, 6, 6), TCombineMode::Or);
         return c;
       }},
  };
  return kCases;
}

// Starts from the empty region, so an empty list gives an empty one. Overlaps and the order of the
// rectangles do not matter to the resulting set.
TRegion UnionOf(const std::vector<TRect>& rects) {
  TRegion r;
  for (const TRect& rect : rects)
    r = TRegion::Combine(r, TRegion::Rectangle(rect), TCombineMode::Or);
  return r;
}

// Bands in order and not touching with equal spans; spans sorted, non-empty, not touching.
void ExpectSingleForm(const TRegion& r) {
  // A failed ASSERT leaves just this helper; the calling test records the failure and carries on
  // with its own checks.
  const auto bands = r.Bands();
  for (size_t i = 0; i < bands.size(); ++i) {
    ASSERT_LT(bands[i].Top, bands[i].Bottom);
    ASSERT_GT(bands[i].Count, 0u);
    const auto spans = r.Spans(bands[i]);
    for (size_t k = 0; k < spans.size(); ++k) {
      ASSERT_LT(spans[k].X0, spans[k].X1);
      if (k > 0) {
        // Strictly less, because spans that meet have to be one: {0,4} and {4,8} must be stored as
        // {0,8}.
        ASSERT_LT(spans[k - 1].X1, spans[k].X0);
      }
    }
    if (i > 0) {
      // Bands may meet or leave a gap. Rows without pixels appear as such a gap, since a band with
      // no spans was refused above.
      ASSERT_LE(bands[i - 1].Bottom, bands[i].Top);
      const auto prev = r.Spans(bands[i - 1]);
      // The sizes are compared first: this form of std::equal takes the length from prev and would
      // read past a shorter spans.
      const bool same = prev.size() == spans.size() && std::equal(prev.begin(), prev.end(), spans.begin());
      ASSERT_FALSE(bands[i - 1].Bottom == bands[i].Top && same) << "uncoalesced band at " << bands[i].Top;
    }
  }
}

TEST(RegionVectors, EveryMeasuredCaseMatches) {
  const auto cases = LoadVectors();
  // Keeps a loader that overlooks titles from passing with fewer cases, and stops here when the
  // file could not be read.
  ASSERT_EQ(cases.size(), 44u);
  int masks = 0;
  for (const TVectorCase& c : cases) {
    SCOPED_TRACE(c.Title);
    std::optional<TRegion> built;
    // The table is asked first and by the complete title. Its titles are not plain calls: the
    // "in-place" one even contains " OR " and would be taken for a combination of two calls that
    // cannot be built.
    if (const auto it = DescribedCases().find(c.Title); it != DescribedCases().end())
      built = it->second();
    else
      built = BuildFromTitle(c.Title);
    ASSERT_TRUE(built.has_value()) << "no constructor for this case";
    const TRegion& r = *built;
    ExpectSingleForm(r);

    const bool empty = c.Title.find("(an empty region)") != std::string::npos;
    // Such a case ends here, before box, rectangles and mask, because what is printed under its
    // title may describe another shape.
    if (empty) {
      EXPECT_TRUE(r.IsEmpty());
      EXPECT_EQ(r.BoundingBox(), TRect{});
      continue;
    }
    if (c.Box) {
      EXPECT_EQ(r.BoundingBox(), *c.Box);
    }
    if (c.Rects) {
      EXPECT_TRUE(r == UnionOf(*c.Rects)) << "pixel set differs from the rectangles";
    }
    if (c.Mask) {
      ++masks;
      const TMask& m = *c.Mask;
      // Both window limits are inclusive, hence the + 1: y from -2 to 6 needs 9 rows. The checks
      // on count and length have to come before the indexing.
      ASSERT_EQ(m.Rows.size(), size_t(m.Y1 - m.Y0 + 1));
      for (int32_t y = m.Y0; y <= m.Y1; ++y) {
        const std::string& row = m.Rows[size_t(y - m.Y0)];
        ASSERT_EQ(row.size(), size_t(m.X1 - m.X0 + 1));
        for (int32_t x = m.X0; x <= m.X1; ++x)
          EXPECT_EQ(r.Contains(x, y), row[size_t(x - m.X0)] == '1') << "at (" << x << ", " << y << ")";
      }
      // The loop above looks at window pixels alone, so the box has to show that there are none
      // beyond. Its right and bottom are exclusive, which allows X1 + 1 and Y1 + 1. An empty
      // region is left out because its all-zero box may lie outside the window.
      if (!r.IsEmpty()) {  // nothing lies outside the mask window
        const TRect box = r.BoundingBox();
        EXPECT_GE(box.Left, m.X0);
        EXPECT_GE(box.Top, m.Y0);
        EXPECT_LE(box.Right, m.X1 + 1);
        EXPECT_LE(box.Bottom, m.Y1 + 1);
      }
    }
  }
  // Without this count, mask headings that the expression no longer matches would leave the masks
  // unchecked and the test green.
  EXPECT_EQ(masks, 41);
}

// ---------------------------------------------------------------------------------------------
// Rounded rectangles beyond the measured ones.

std::vector<TRegionSpan> RowSpans(const TRegion& r, int32_t y) {
  // The visit covers one row and columns -1000 to 1000, so shapes passed in should lie within
  // those columns. A row without pixels gives an empty list.
  std::vector<TRegionSpan> spans;
  r.VisitSpans(TRect{-1000, y, 1000, y + 1},
               [&](int32_t, int32_t x0, int32_t x1) { spans.push_back({x0, x1}); });
  return spans;
}

TEST(RoundRect, InsetsOfTheWorkedLowerHalves) {
  // Lower-half insets for boxes W x H, read back from the rows of RoundRect(0, 0, W+1, H+1, W, H).
  struct TCase {
    int32_t W, H;
    // Lower[k] is the number of empty columns on either side in row H/2 + k. For 19 x 9 the rows
    // are 4 to 8, and the last inset, 5, leaves columns 5 to 13.
    std::vector<int32_t> Lower;
  };
  const TCase cases[] = {{19, 9, {0, 0, 1, 3, 5}}, {4, 4, {0, 1}},          {9, 10, {0, 0, 1, 2, 3}},
                         {6, 4, {0, 1}},           {11, 11, {0, 0, 0, 1, 2, 3}}, {12, 12, {0, 0, 1, 1, 2, 4}},
                         // Stepped by hand: here the doubled error meets gx (4 x 7) and gy
                         // (7 x 4) exactly, and equality must step.
                         {4, 7, {0, 0, 1, 2}},     {7, 4, {0, 1}}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.W << "x" << c.H);
    const TRegion r = TRegion::RoundRect(0, 0, c.W + 1, c.H + 1, c.W, c.H);
    // An inset of half the width or more leaves its row empty (4 x 7 loses its end rows).
    const int32_t rim = 2 * c.Lower.back() < c.W ? 0 : 1;
    EXPECT_EQ(r.BoundingBox(), (TRect{0, rim, c.W, c.H - rim}));
    for (size_t k = 0; k < c.Lower.size(); ++k) {
      // With an odd height, k = 0 is the middle row and is its own mirror image: for H = 9, row 4
      // is mirrored to 9 - 1 - 4 = 4.
      const int32_t row = c.H / 2 + int32_t(k);
      const int32_t inset = c.Lower[k];
      std::vector<TRegionSpan> expected;
      if (2 * inset < c.W) expected.push_back({inset, c.W - inset});
      EXPECT_EQ(RowSpans(r, row), expected) << "row " << row;
      // The upper half mirrors the lower one.
      EXPECT_EQ(RowSpans(r, c.H - 1 - row), expected) << "mirrored row " << c.H - 1 - row;
    }
  }
}

TEST(RoundRect, ThinEllipsesKeepTheCentreOnRowsTheSteppingMisses) {
  // W = 2: both centre pixels on every row.
  const TRegion two = TRegion::Ellipse(0, 0, 3, 10);
  for (int32_t y = 0; y < 9; ++y) EXPECT_EQ(RowSpans(two, y), (std::vector<TRegionSpan>{{0, 2}})) << y;
  EXPECT_EQ(two.BoundingBox(), (TRect{0, 0, 2, 9}));
  // W = 3, H = 39: far beyond 1.3 W^2; the end rows hold just the centre pixel.
  const TRegion three = TRegion::Ellipse(0, 0, 4, 40);
  EXPECT_EQ(three.BoundingBox(), (TRect{0, 0, 3, 39}));
  for (int32_t y : {0, 1, 37, 38}) EXPECT_EQ(RowSpans(three, y), (std::vector<TRegionSpan>{{1, 2}})) << y;
  // Row 19 is the middle of the 39 rows and reaches the full width of 3.
  EXPECT_EQ(RowSpans(three, 19), (std::vector<TRegionSpan>{{0, 3}}));
}

TEST(RoundRect, CornersWiderThanTheBoxGiveTheEllipse) {
  // Corners at least the box size turn it into the full ellipse, as the ellipse effects rely on.
  EXPECT_TRUE(TRegion::RoundRect(-7, 3, 50, 40, 57, 37) == TRegion::Ellipse(-7, 3, 50, 40));
  // The sizes above, 57 and 37, are exactly the width and height of the box; larger ones must
  // change nothing.
  EXPECT_TRUE(TRegion::RoundRect(-7, 3, 50, 40, 5000, 5000) == TRegion::Ellipse(-7, 3, 50, 40));
  // Swapped corners describe the same box, and a negative corner size counts by its magnitude: 80
  // and 90 again exceed 57 and 37.
  EXPECT_TRUE(TRegion::RoundRect(50, 40, -7, 3, -80, 90) == TRegion::Ellipse(-7, 3, 50, 40));
}

// ---------------------------------------------------------------------------------------------
// Set operations against a per-pixel reference on seeded random shapes.

TRegion RandomShape(std::mt19937& rng) {
  // Both ends are included, so no coordinate leaves -12..40 and the scan over -15..44 in the test
  // sees every pixel. Corners may come out swapped or equal, which brings in reversed and empty
  // shapes.
  std::uniform_int_distribution<int32_t> coord(-12, 40), kind(0, 3), size(0, 30);
  switch (kind(rng)) {
    // The order in which function arguments are evaluated is unspecified, so the same seed may
    // give other shapes with another compiler. A failing round is best repeated with the same
    // build.
    case 0: return TRegion::Rectangle(coord(rng), coord(rng), coord(rng), coord(rng));
    case 1: return TRegion::Ellipse(coord(rng), coord(rng), coord(rng), coord(rng));
    case 2:
      return TRegion::RoundRect(coord(rng), coord(rng), coord(rng), coord(rng), size(rng), size(rng));
    default: {
      // Gives 3, 5, 7 or 9 points; with random positions, polygons of five or more often cross
      // themselves, where the two fill modes differ.
      std::vector<TPoint> points(size_t(3 + kind(rng) * 2));
      for (TPoint& p : points) p = TPoint{coord(rng), coord(rng)};
      return TRegion::Polygon(points, kind(rng) & 1 ? TPolyFillMode::Winding : TPolyFillMode::Alternate);
    }
  }
}

TEST(RegionCombine, MatchesPixelReferenceForEveryOperation) {
  std::mt19937 rng(20240611);
  // Pairs each mode with its rule for a single pixel, given whether a and b contain it. Lambdas
  // without captures convert to the plain function pointers stored here.
  const std::pair<TCombineMode, bool (*)(bool, bool)> ops[] = {
      {TCombineMode::And, [](bool a, bool b) { return a && b; }},
      {TCombineMode::Or, [](bool a, bool b) { return a || b; }},
      {TCombineMode::Xor, [](bool a, bool b) { return a != b; }},
      {TCombineMode::Diff, [](bool a, bool b) { return a && !b; }}};
  for (int round = 0; round < 150; ++round) {
    TRegion a = RandomShape(rng);
    // A second combined shape gives the operands several spans per row.
    a = TRegion::Combine(a, RandomShape(rng), round % 2 ? TCombineMode::Xor : TCombineMode::Or);
    const TRegion b = RandomShape(rng);
    for (const auto& [mode, op] : ops) {
      const TRegion r = TRegion::Combine(a, b, mode);
      SCOPED_TRACE(testing::Message() << "round " << round << " op " << int(mode));
      ExpectSingleForm(r);
      // The minima start above and the maxima below every scanned coordinate, so the first pixel
      // found sets all four.
      int32_t minX = 1000, minY = 1000, maxX = -1000, maxY = -1000;
      int64_t count = 0;
      for (int32_t y = -15; y < 45; ++y)
        for (int32_t x = -15; x < 45; ++x) {
          const bool want = op(a.Contains(x, y), b.Contains(x, y));
          ASSERT_EQ(r.Contains(x, y), want) << "at (" << x << ", " << y << ")";
          if (want) {
            ++count;
            minX = std::min(minX, x), minY = std::min(minY, y);
            maxX = std::max(maxX, x), maxY = std::max(maxY, y);
          }
        }
      EXPECT_EQ(r.PixelCount(), count);
      // The maxima are pixels inside, the box is exclusive, hence + 1. With no pixel the start
      // values are still in place, so the empty box is expected instead.
      EXPECT_EQ(r.BoundingBox(), count ? (TRect{minX, minY, maxX + 1, maxY + 1}) : TRect{});
    }
  }
}

TEST(RegionCombine, IdentitiesHoldInTheSingleForm) {
  const TRegion e = TRegion::Ellipse(0, 0, 16, 10);
  const TRegion r = TRegion::Rectangle(2, 2, 14, 8);
  // These compare whole regions with ==, so each result has to be brought back to the form of a
  // freshly built shape, with split spans and bands joined again.
  EXPECT_TRUE(TRegion::Combine(e, e, TCombineMode::Xor).IsEmpty());
  EXPECT_TRUE(TRegion::Combine(e, e, TCombineMode::Diff).IsEmpty());
  EXPECT_TRUE(TRegion::Combine(e, e, TCombineMode::Or) == e);
  EXPECT_TRUE(TRegion::Combine(e, TRegion(), TCombineMode::Or) == e);
  EXPECT_TRUE(TRegion::Combine(TRegion(), e, TCombineMode::Xor) == e);
  EXPECT_TRUE(TRegion::Combine(e, TRegion(), TCombineMode::And).IsEmpty());
  // (e xor r) xor r == e, with the result rebuilt band by band.
  EXPECT_TRUE(TRegion::Combine(TRegion::Combine(e, r, TCombineMode::Xor), r, TCombineMode::Xor) == e);
  // Touching rectangles: AND is empty, OR is one rectangle.
  const TRegion left = TRegion::Rectangle(0, 0, 4, 4), right = TRegion::Rectangle(4, 0, 8, 4);
  EXPECT_TRUE(TRegion::Combine(left, right, TCombineMode::And).IsEmpty());
  // Expects the all-zero box, not a strip of width 0 at column 4 where the rectangles meet.
  EXPECT_EQ(TRegion::Combine(left, right, TCombineMode::And).BoundingBox(), TRect{});
  const TRegion both = TRegion::Combine(left, right, TCombineMode::Or);
  EXPECT_TRUE(both == TRegion::Rectangle(0, 0, 8, 4));
  // Spans {0,4} and {4,8} meet in every row and join to {0,8}, which leaves a single band of four
  // rows.
  EXPECT_EQ(both.Bands().size(), 1u);
  // Stacked rectangles merge into one band as well.
  EXPECT_EQ(TRegion::Combine(TRegion::Rectangle(0, 0, 8, 4), TRegion::Rectangle(0, 4, 8, 9),
                             TCombineMode::Or).Bands().size(), 1u);
}

TEST(RegionClipBox, IsTheRegionInsideTheSurface) {
  const TRect surface{0, 0, 40, 30};
  const TRegion a = TRegion::Rectangle(5, 5, 25, 20);
  const TRegion b = TRegion::Rectangle(15, 0, 60, 12);
  struct TCase {
    const char* Name;
    TRegion Clip;
    TRect Box;
  };
  // Expected boxes are the region's box cut to 40 x 30. The ellipse ends at 19 although 20 was
  // passed, because it leaves out the last column and row; a region that misses the surface gives
  // the all-zero box.
  const TCase cases[] = {
      {"rectangle inside", a, {5, 5, 25, 20}},
      {"rectangle past the right edge", b, {15, 0, 40, 12}},
      {"intersection of both", TRegion::Combine(b, a, TCombineMode::And), {15, 5, 25, 12}},
      {"ellipse past the top-left corner", TRegion::Ellipse(-10, -10, 20, 20), {0, 0, 19, 19}},
      {"wholly outside", TRegion::Ellipse(50, 40, 70, 60), {}},
      {"empty", TRegion(), {}},
  };
  for (const TCase& c : cases) EXPECT_EQ(c.Clip.ClipBox(surface), c.Box) << c.Name;
}

TEST(RegionPolygon, BoxIsTightAroundPixelsNotVertices) {
  // Vertices span rows 0..2, but row 0 holds only the apex point and row 2 is the bottom edge.
  const TPoint sliver[] = {{0, 0}, {10, 1}, {0, 2}};
  const TRegion r = TRegion::Polygon(sliver, TPolyFillMode::Alternate);
  EXPECT_EQ(r.BoundingBox(), (TRect{0, 1, 10, 2}));
  // The apex at (0, 0) adds no pixel, so the row is empty even though a vertex lies on it.
  EXPECT_EQ(RowSpans(r, 0), (std::vector<TRegionSpan>{}));
  EXPECT_EQ(RowSpans(r, 1), (std::vector<TRegionSpan>{{0, 10}}));
  // A far-away triangle keeps its coordinates (no clipping at construction).
  const TPoint far[] = {{-5000, -4000}, {-4990, -4000}, {-5000, -3990}};
  EXPECT_EQ(TRegion::Polygon(far, TPolyFillMode::Winding).BoundingBox(), (TRect{-5000, -4000, -4990, -3990}));
}

// ---------------------------------------------------------------------------------------------
// Copy through a region.

TBitmap32 Pattern(int32_t w, int32_t h, uint32_t seed) {
  // Within one bitmap of these sizes no two pixels are equal, so a copy from the wrong place
  // shows. The position part stays below 2^23, so the top byte comes from the seed alone: 9E for
  // 1, 3C for 2. A copied pixel thus differs from the one it replaces.
  TBitmap32 b(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) b.SetPixel(x, y, seed * 2654435761u ^ uint32_t(y * 7919 + x * 104729));
  return b;
}

// Each destination pixel on its own: changed exactly when it lies in the clip, in dst, and its
// source lies in srcRect and in src.
TBitmap32 ReferenceCopy(const TBitmap32& dst, int32_t dstX, int32_t dstY, const TBitmap32& src,
                        const TRect& srcRect, const TRegion& clip) {
  TBitmap32 out = dst;
  for (int32_t y = 0; y < dst.Height(); ++y)
    for (int32_t x = 0; x < dst.Width(); ++x) {
      // The top-left of srcRect lands on (dstX, dstY). In the "offset copy" case, destination (10,
      // 0) reads sx = 10 - 9 + 5 = 6 and sy = 0 + 3 + 4 = 7.
      const int32_t sx = x - dstX + srcRect.Left, sy = y - dstY + srcRect.Top;
      // srcRect may reach beyond the source, so both limits are tested. With srcRect.Left = -10
      // and dstX = -6, sx is x - 4: the first four destination columns stay as they are, and the
      // other pixels do not shift.
      const bool inSrc = sx >= srcRect.Left && sx < srcRect.Right && sy >= srcRect.Top &&
                         sy < srcRect.Bottom && sx >= 0 && sy >= 0 && sx < src.Width() &&
                         sy < src.Height();
      if (inSrc && clip.Contains(x, y)) out.SetPixel(x, y, src.Pixel(sx, sy));
    }
  return out;
}

TEST(CopyThroughRegion, ChangesExactlyThePixelsInsideRegionAndBitmaps) {
  const TBitmap32 src = Pattern(37, 23, 1);
  // Crosses itself and reaches past the top and left edges of the destination, so winding filling
  // and clipping are tested together.
  const TPoint star[] = {{20, -6}, {8, 40}, {44, 6}, {-4, 6}, {32, 40}};
  struct TCase {
    const char* Name;
    int32_t DstW, DstH, DstX, DstY;
    TRect SrcRect;
    TRegion Clip;
  };
  const TCase cases[] = {
      {"ellipse inside, same place", 37, 23, 0, 0, {0, 0, 37, 23}, TRegion::Ellipse(3, 2, 30, 20)},
      {"ellipse past every edge", 37, 23, 0, 0, {0, 0, 37, 23}, TRegion::Ellipse(-20, -15, 60, 40)},
      {"region wholly outside", 37, 23, 0, 0, {0, 0, 37, 23}, TRegion::Ellipse(40, 30, 60, 50)},
      {"star, winding, larger destination", 50, 40, 0, 0, {0, 0, 37, 23},
       TRegion::Polygon(star, TPolyFillMode::Winding)},
      {"offset copy of a part", 41, 29, 9, -3, {5, 4, 30, 20},
       TRegion::Combine(TRegion::Ellipse(0, 0, 41, 29), TRegion::Rectangle(10, 10, 20, 15), TCombineMode::Xor)},
      {"source rectangle beyond the source", 41, 29, -6, 2, {-10, -5, 50, 40},
       TRegion::RoundRect(-3, -3, 45, 33, 20, 14)},
      {"smaller destination", 12, 9, 0, 0, {0, 0, 37, 23}, TRegion::Ellipse(-5, -5, 30, 30)},
      {"empty region", 37, 23, 0, 0, {0, 0, 37, 23}, TRegion()},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TBitmap32 dst = Pattern(c.DstW, c.DstH, 2);
    // Has to be computed before the copy, which changes dst in place.
    const TBitmap32 expected = ReferenceCopy(dst, c.DstX, c.DstY, src, c.SrcRect, c.Clip);
    CopyThroughRegion(dst, c.DstX, c.DstY, src, c.SrcRect, c.Clip);
    EXPECT_TRUE(dst == expected);
  }
  // The whole-bitmap form copies each pixel to its own place.
  TBitmap32 dst = Pattern(37, 23, 3);
  const TRegion clip = TRegion::Ellipse(-4, 1, 30, 30);
  const TBitmap32 expected = ReferenceCopy(dst, 0, 0, src, src.BoundsRect(), clip);
  CopyThroughRegion(dst, src, clip);
  EXPECT_TRUE(dst == expected);
}

TEST(CopyThroughRegion, WithinOneBitmapReadsTheOriginalPixels) {
  TBitmap32 b = Pattern(30, 20, 4);
  // The reference reads from this untouched copy. A plain loop from the top left would write pixel
  // (0, 0) to (2, 1) and later read it again as the source of (4, 2), repeating it across the
  // bitmap.
  const TBitmap32 before = b;
  const TRegion clip = TRegion::Rectangle(0, 0, 30, 20);
  CopyThroughRegion(b, 2, 1, b, b.BoundsRect(), clip);  // overlapping shift down and right
  EXPECT_TRUE(b == ReferenceCopy(before, 2, 1, before, before.BoundsRect(), clip));
}

TEST(FillRegion, PaintsOnlyRegionPixelsInsideTheBitmap) {
  TBitmap32 b(20, 12);
  b.Clear(kBlack32);
  // Reaches past the left and top edges, so part of the region has no pixel to paint.
  const TRegion region = TRegion::Ellipse(-6, -3, 14, 9);
  FillRegion(b, region, kWhite32);
  int64_t painted = 0;
  for (int32_t y = 0; y < 12; ++y)
    for (int32_t x = 0; x < 20; ++x) {
      EXPECT_EQ(b.Pixel(x, y), region.Contains(x, y) ? kWhite32 : kBlack32) << x << "," << y;
      painted += b.Pixel(x, y) == kWhite32;
    }
  EXPECT_EQ(painted, TRegion::Combine(region, TRegion::Rectangle(0, 0, 20, 12), TCombineMode::And).PixelCount());
  // Shows that the shape really met the bitmap; otherwise a fill that did nothing could satisfy
  // the equal counts with 0.
  EXPECT_GT(painted, 0);
}

TEST(BrushFill, ShapesCoverTheirRegionPixels) {
  TBitmap32 b(16, 12);
  const TPoint tri[] = {{2, 1}, {9, 4}, {3, 8}};
  // Pairs a fill function with the region it should cover, so the shape functions are checked
  // against region membership and not against stored pictures.
  struct TCase {
    const char* Name;
    std::function<void(TBitmap32&)> Fill;
    TRegion Region;
  };
  const TCase cases[] = {
      {"rectangle, swapped corners", [](TBitmap32& t) { FillRectangle(t, 10, 9, 3, 2, kWhite32); },
       TRegion::Rectangle(3, 2, 10, 9)},
      {"ellipse", [](TBitmap32& t) { FillEllipse(t, 1, 1, 15, 11, kWhite32); }, TRegion::Ellipse(1, 1, 15, 11)},
      {"polygon", [&](TBitmap32& t) { FillPolygon(t, tri, kWhite32); },
       TRegion::Polygon(tri, TPolyFillMode::Alternate)},
  };
  for (const TCase& c : cases) {
    // One bitmap serves all cases, so the previous shape has to be wiped first.
    b.Clear(kBlack32);
    c.Fill(b);
    // Looks at the whole bitmap, so a white pixel outside the region fails just as a missing one
    // inside does.
    for (int32_t y = 0; y < 12; ++y)
      for (int32_t x = 0; x < 16; ++x)
        ASSERT_EQ(b.Pixel(x, y) == kWhite32, c.Region.Contains(x, y)) << c.Name << " at " << x << "," << y;
  }
}

}  // namespace
}  // namespace saver
