#pragma once

#include <cstdint>
#include <span>

#include "size_rules.h"

namespace ambrell {

// The EXIF Orientation tag: how the stored pixels turn to stand upright.
// 1 upright, 2 mirrored, 3 turned half round, 4 flipped, 5 to 8 with rows and columns swapped.
struct Orientation {
  int tag = 1;

  bool SwapsAxes() const { return tag >= 5; }
  PictureSize Upright(PictureSize stored) const {
    return SwapsAxes() ? PictureSize{stored.height, stored.width} : stored;
  }
  // Whether stored columns, or stored rows, run against the upright picture's direction.
  bool ReversesColumns() const { return SwapsAxes() ? tag == 7 || tag == 8 : tag == 2 || tag == 3; }
  bool ReversesRows() const { return SwapsAxes() ? tag == 6 || tag == 7 : tag == 3 || tag == 4; }
};

// The Orientation tag of an APP1 segment's payload ("Exif\0\0" and a TIFF structure);
// 1 when the payload holds none or is malformed.
Orientation ReadExifOrientation(std::span<const uint8_t> app1);

}  // namespace ambrell
