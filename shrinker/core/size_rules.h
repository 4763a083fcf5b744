#pragma once

#include <cstdint>
#include <optional>

#include "shrink_settings.h"

namespace ambrell {

struct PictureSize {
  int32_t width = 0;
  int32_t height = 0;
  bool operator==(const PictureSize&) const = default;
};

// Rounds to the nearest integer, an exact half to the even neighbour.
int32_t RoundHalfEven(long double value);

// The rule may only shrink: both bounds must lie strictly below the picture's sides.
bool CheckShrinkOnly(int32_t sourceWidth, int32_t sourceHeight, const ShrinkSettings& settings);

// The reduced size; only meaningful after CheckShrinkOnly said yes.
PictureSize TargetSize(int32_t sourceWidth, int32_t sourceHeight, const ShrinkSettings& settings);

// Both rules together: the target size, or nothing when the picture is refused.
// A target with a side of 0 is refused as well, since it holds no picture.
std::optional<PictureSize> PlanShrink(PictureSize source, const ShrinkSettings& settings);

}  // namespace ambrell
