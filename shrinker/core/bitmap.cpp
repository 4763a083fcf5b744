/*
 * Resizes a 24-bit bitmap by point sampling. Each target column's source column is worked out
 * once; every target row then copies three-byte pixels from its sampled source row.
 */
#include "bitmap.h"

#include <cstring>

namespace ambrell {

Bitmap24 StretchPointSampled(const Bitmap24& source, PictureSize size) {
  Bitmap24 target(size);
  std::vector<int32_t> columns(size.width);
  // Example: width 3 taken from width 10 picks source columns 1, 5 and 8.
  for (int32_t x = 0; x < size.width; ++x) columns[x] = SampleIndex(x, size.width, source.width);
  for (int32_t y = 0; y < size.height; ++y) {
    const uint8_t* from = source.Row(SampleIndex(y, size.height, source.height));
    uint8_t* to = target.Row(y);
    for (int32_t x = 0; x < size.width; ++x) std::memcpy(to + 3 * x, from + 3 * columns[x], 3);
  }
  return target;
}

}  // namespace ambrell
