#pragma once

#include <cstdint>

namespace ambrell {

// The size rule in force, numbered as the settings panel numbers its choices.
enum class ShrinkMode : int32_t {
  None = 0,
  Percent = 1,
  ByHeight = 2,
  ByWidth = 3,
  Exact = 4,
  BoundByRatio = 5,
};

// What the settings panel hands to a command; numbers the mode does not use stay 0.
struct ShrinkSettings {
  ShrinkMode Mode = ShrinkMode::None;
  int32_t Percent = 0;
  int32_t Height = 0;
  int32_t Width = 0;
};

}  // namespace ambrell
