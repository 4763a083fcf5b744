#pragma once

#include <cstdint>
#include <vector>

#include "size_rules.h"

namespace ambrell {

// A 24-bit picture: rows top to bottom, three bytes (red, green, blue) a pixel.
struct Bitmap24 {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> pixels;

  Bitmap24() = default;
  explicit Bitmap24(PictureSize size)
      : width(size.width), height(size.height), pixels(size_t(size.width) * size.height * 3) {}

  PictureSize size() const { return {width, height}; }
  size_t stride() const { return size_t(width) * 3; }
  uint8_t* Row(int32_t y) { return pixels.data() + y * stride(); }
  const uint8_t* Row(int32_t y) const { return pixels.data() + y * stride(); }
};

// The source pixel that target pixel `i` copies: the one under the target pixel's centre,
// which spreads the chosen pixels evenly over the source.
inline int32_t SampleIndex(int32_t i, int32_t targetLength, int32_t sourceLength) {
  return static_cast<int32_t>((2 * int64_t(i) + 1) * sourceLength / (2 * int64_t(targetLength)));
}

// Point-sampled stretch of the whole of `source` onto a bitmap of `size`.
Bitmap24 StretchPointSampled(const Bitmap24& source, PictureSize size);

}  // namespace ambrell
