#include "sampling_plan.h"

#include "bitmap.h"

namespace ambrell {
namespace {

// For each of `targetLength` pixels, the stored index it samples along an axis of `storedLength`.
std::vector<int32_t> SampleAxis(int32_t targetLength, int32_t storedLength, bool reversed) {
  std::vector<int32_t> indices(targetLength);
  for (int32_t i = 0; i < targetLength; ++i) {
    const int32_t sampled = SampleIndex(i, targetLength, storedLength);
    indices[i] = reversed ? storedLength - 1 - sampled : sampled;
  }
  return indices;
}

}  // namespace

SamplingPlan PlanSampling(PictureSize stored, Orientation orientation, PictureSize target) {
  SamplingPlan plan;
  plan.linesAreColumns = orientation.SwapsAxes();
  plan.linesInStoredOrder = !plan.linesAreColumns && !orientation.ReversesRows();
  // Lines run across the stored rows; the pixels of a line run along a stored row.
  const int32_t lines = plan.linesAreColumns ? target.width : target.height;
  const int32_t pixels = plan.linesAreColumns ? target.height : target.width;
  plan.storedColumnOfPixel = SampleAxis(pixels, stored.width, orientation.ReversesColumns());
  plan.lineOfStoredRow.assign(stored.height, -1);
  const std::vector<int32_t> storedRowOfLine = SampleAxis(lines, stored.height, orientation.ReversesRows());
  for (int32_t line = 0; line < lines; ++line) plan.lineOfStoredRow[storedRowOfLine[line]] = line;
  return plan;
}

}  // namespace ambrell
