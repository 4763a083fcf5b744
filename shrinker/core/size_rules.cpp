/*
 * Turns a picture's upright size and the panel's settings into the size of its reduced copy, or
 * into a refusal. PlanShrink drops mode None, then asks CheckShrinkOnly, then computes TargetSize
 * and refuses any side of 0 or less.
 */
#include "size_rules.h"

#include <cmath>

namespace ambrell {

int32_t RoundHalfEven(long double value) {
  const long double whole = std::floor(value);
  const long double fraction = value - whole;
  long double rounded = whole;
  // Example: 2.5 has fraction 0.5 and an even whole part, so it stays 2, while 3.5 becomes 4. For
  // -2.5 the floor is -3, which is odd, so it becomes -2.
  if (fraction > 0.5L || (fraction == 0.5L && std::fmod(whole, 2.0L) != 0.0L)) rounded = whole + 1.0L;
  return static_cast<int32_t>(rounded);
}

bool CheckShrinkOnly(int32_t sourceWidth, int32_t sourceHeight, const ShrinkSettings& settings) {
  // Fields the mode does not use stay 0, so each passes for any positive side; in Percent mode
  // this only checks that the picture has two positive sides.
  return settings.Height < sourceHeight && settings.Width < sourceWidth;
}

PictureSize TargetSize(int32_t sw, int32_t sh, const ShrinkSettings& s) {
  switch (s.Mode) {
    case ShrinkMode::Percent:
      return {RoundHalfEven(static_cast<long double>(sw * s.Percent) / 100.0L),
              RoundHalfEven(static_cast<long double>(sh * s.Percent) / 100.0L)};
    case ShrinkMode::ByHeight:
      return {RoundHalfEven(static_cast<long double>(sw * s.Height) / sh), s.Height};
    case ShrinkMode::ByWidth:
      return {s.Width, RoundHalfEven(static_cast<long double>(sh * s.Width) / sw)};
    case ShrinkMode::Exact:
      return {s.Width, s.Height};
    case ShrinkMode::BoundByRatio: {
      // A portrait picture is bound by its height, and a landscape or square one by its width. For
      // example, 4000 by 3000 with width 800 gives ratio 5, so the copy is 800 by 600.
      const long double ratio =
          sw < sh ? static_cast<long double>(sh) / s.Height : static_cast<long double>(sw) / s.Width;
      return {RoundHalfEven(sw / ratio), RoundHalfEven(sh / ratio)};
    }
    case ShrinkMode::None:
      break;
  }
  return {0, 0};
}

std::optional<PictureSize> PlanShrink(PictureSize source, const ShrinkSettings& settings) {
  if (settings.Mode == ShrinkMode::None) return std::nullopt;
  if (!CheckShrinkOnly(source.width, source.height, settings)) return std::nullopt;
  const PictureSize target = TargetSize(source.width, source.height, settings);
  if (target.width <= 0 || target.height <= 0) return std::nullopt;
  return target;
}

}  // namespace ambrell
