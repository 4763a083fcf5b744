#pragma once

#include "size_rules.h"

namespace ambrell {

// How a picture is shown in the preview box: as it is when it fits, otherwise reduced by a
// whole-number factor taken from its longer side. A factor of 0 (the longer side fits, the
// other does not) counts as 1, and each side of a reduced picture keeps at least one pixel.
struct PreviewSize {
  bool reduced = false;
  int32_t factor = 1;
  PictureSize size;
  bool operator==(const PreviewSize&) const = default;
};

PreviewSize PlanPreview(PictureSize picture, PictureSize box);

}  // namespace ambrell
