// The planned row gather against its definition, out[i] = row[columns[i]], on every instruction
// set this machine has: nearest-neighbour maps of enlargements and reductions, counts that are
// not a multiple of eight, and maps whose last pixels lie at the very end of the row (where a
// sixteen-pixel load would run past it).
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "draw/column_gather.h"

namespace saver {
namespace {

// The columns nearest-neighbour scaling takes for `dstWidth` outputs from `srcWidth` pixels
// starting at `first`.
std::vector<int32_t> NearestColumns(int32_t first, int32_t srcWidth, int32_t dstWidth) {
  std::vector<int32_t> columns(static_cast<size_t>(dstWidth));
  for (int32_t x = 0; x < dstWidth; ++x)
    columns[size_t(x)] = first + int32_t((2 * int64_t(x) + 1) * srcWidth / (2 * int64_t(dstWidth)));
  return columns;
}

TEST(ColumnGather, EveryLevelGathersWhatTheMapSays) {
  struct TCase {
    int32_t RowWidth, First, SrcWidth, DstWidth;
  };
  const TCase cases[] = {
      {960, 0, 960, 960},   // one to one
      {960, 0, 960, 700},   // a mild reduction: every group within sixteen pixels
      {960, 0, 960, 481},   // just under a half
      {960, 0, 960, 479},   // just over: groups and single pixels mixed
      {960, 0, 960, 420},   // eight outputs spanning sixteen pixels now and then
      {960, 0, 960, 100},   // a strong reduction: single pixels alone
      {960, 0, 300, 957},   // an enlargement
      {960, 950, 10, 37},   // the map ends at the row's last pixel
      {17, 0, 17, 13},      // a row barely wider than one load
      {5, 0, 5, 3},         // narrower than a group
      {960, 3, 1, 9},       // one source pixel for every output
  };
  std::mt19937 rng(7);
  for (const TCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "row " << c.RowWidth << " from " << c.First << ": " << c.SrcWidth
                                      << " to " << c.DstWidth);
    std::vector<TColor32> row(size_t(c.RowWidth));
    for (TColor32& p : row) p = rng();
    const std::vector<int32_t> columns = NearestColumns(c.First, c.SrcWidth, c.DstWidth);
    std::vector<TColor32> expected(columns.size());
    for (size_t i = 0; i < columns.size(); ++i) expected[i] = row[size_t(columns[i])];
    for (const TSimdLevel level : {TSimdLevel::Plain, TSimdLevel::Sse2, TSimdLevel::Avx2}) {
      if (!SimdLevelAvailable(level)) continue;
      SCOPED_TRACE(::testing::Message() << "level " << int(level));
      TColumnGather gather;
      gather.Plan(columns.data(), int32_t(columns.size()), c.RowWidth, level);
      ASSERT_EQ(gather.Count(), c.DstWidth);
      // A guard after the outputs catches a store past them.
      std::vector<TColor32> out(columns.size() + 8, 0xDEADBEEFu);
      gather.Row(out.data(), row.data());
      EXPECT_EQ(std::vector<TColor32>(out.begin(), out.begin() + c.DstWidth), expected);
      for (size_t i = columns.size(); i < out.size(); ++i) EXPECT_EQ(out[i], 0xDEADBEEFu);
    }
  }
}

}  // namespace
}  // namespace saver
