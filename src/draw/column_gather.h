#pragma once
// A row gather by one column map applied to many rows: out[i] = row[columns[i]]. Nearest-
// neighbour scaling reads every destination row through the same map, so the map is planned once
// and each row then costs little more than its stores: where eight outputs take their pixels from
// sixteen neighbouring source pixels or fewer (reductions down to one half, and every
// enlargement), the AVX2 path loads those sixteen and permutes them into place; the other outputs
// are read one by one.
#include <cstdint>
#include <vector>

#include "draw/simd.h"
#include "draw/types.h"

namespace saver {

// Eight outputs from the sixteen source pixels at Base: output Output + j takes pixel
// Base + Index[j].
struct TGatherGroup {
  int32_t Output;
  int32_t Base;
  int32_t Index[8];
};

class TColumnGather {
 public:
  // Plans the map: `columns` ascending, each in [0, rowWidth), rowWidth being the number of
  // pixels every row handed to Row has. The best instruction set of this processor is used, or
  // `level` when it is given and available.
  void Plan(const int32_t* columns, int32_t count, int32_t rowWidth);
  void Plan(const int32_t* columns, int32_t count, int32_t rowWidth, TSimdLevel level);

  // out[i] = row[columns[i]] for the planned count.
  void Row(TColor32* out, const TColor32* row) const;

  int32_t Count() const { return int32_t(FColumns.size()); }

 private:
  std::vector<int32_t> FColumns;
  std::vector<TGatherGroup> FGroups;
  std::vector<int32_t> FSingles;  // the outputs no group holds
  bool FGrouped = false;
};

}  // namespace saver
