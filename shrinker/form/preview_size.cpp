#include "preview_size.h"

#include <algorithm>

namespace ambrell {

PreviewSize PlanPreview(PictureSize picture, PictureSize box) {
  if (box.width >= picture.width && box.height >= picture.height) return {false, 1, picture};
  const int32_t boxWidth = std::max(box.width, 1), boxHeight = std::max(box.height, 1);
  const int32_t factor =
      std::max(picture.width < picture.height ? picture.height / boxHeight : picture.width / boxWidth, 1);
  // A side shorter than the factor would vanish; it keeps one pixel.
  return {true, factor, {std::max(picture.width / factor, 1), std::max(picture.height / factor, 1)}};
}

}  // namespace ambrell
