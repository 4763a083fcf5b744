#include "grey_dither.h"

#include <algorithm>
#include <array>

namespace ambrell {
namespace {

constexpr int kLevels = 236;
constexpr int kMaxSample = 255;

// The level each input value is drawn as: libjpeg's colour map and its index table for
// one component, combined.
std::array<uint8_t, kMaxSample + 1> MakeNearestLevels() {
  constexpr int top = kLevels - 1;
  const auto largestInputOf = [](int level) { return ((2 * level + 1) * kMaxSample + top) / (2 * top); };
  const auto valueOf = [](int level) { return (level * kMaxSample + top / 2) / top; };
  std::array<uint8_t, kMaxSample + 1> nearest{};
  int level = 0;
  for (int value = 0; value <= kMaxSample; ++value) {
    while (value > largestInputOf(level)) ++level;
    nearest[value] = uint8_t(valueOf(level));
  }
  return nearest;
}

}  // namespace

GreyDither::GreyDither(size_t width) : width_(width), errors_(width + 2, 0) {}

void GreyDither::Row(const uint8_t* grey, uint8_t* levels) {
  static const std::array<uint8_t, kMaxSample + 1> nearest = MakeNearestLevels();
  // The errors are kept sixteen times over, as libjpeg keeps them.
  const long step = oddRow_ ? -1 : 1;
  long column = oddRow_ ? long(width_) - 1 : 0;
  int16_t* error = oddRow_ ? &errors_[width_ + 1] : &errors_[0];
  int current = 0, below = 0, belowPrevious = 0;
  for (size_t n = 0; n < width_; ++n, column += step, error += step) {
    current = ((current + error[step] + 8) >> 4) + grey[column];
    current = std::clamp(current, 0, kMaxSample);
    const uint8_t level = nearest[current];
    levels[column] = level;
    current -= level;
    const int next = current;
    error[0] = int16_t(belowPrevious + 3 * current);
    belowPrevious = below + 5 * current;
    below = next;
    current *= 7;
  }
  error[0] = int16_t(belowPrevious);
  oddRow_ = !oddRow_;
}

}  // namespace ambrell
