#pragma once

#include <cstdint>
#include <vector>

#include "orientation.h"
#include "size_rules.h"

namespace ambrell {

// Which stored pixels make up the target, for a picture decoded one stored row at a time.
// A stored row feeds at most one target line: a target row, or a target column when the
// orientation swaps the axes.
struct SamplingPlan {
  bool linesAreColumns = false;
  bool linesInStoredOrder = true;            // target lines come out first to last
  std::vector<int32_t> lineOfStoredRow;      // the target line a stored row feeds, or -1
  std::vector<int32_t> storedColumnOfPixel;  // the stored column of each pixel along a line
};

SamplingPlan PlanSampling(PictureSize stored, Orientation orientation, PictureSize target);

}  // namespace ambrell
