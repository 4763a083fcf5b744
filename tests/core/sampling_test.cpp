/*
 * Exercises the helpers that point-sample a picture and turn it upright as it is decoded.
 * NumberedPicture writes each pixel's stored x and y into its first two bytes, so a sampled or
 * turned copy shows where every pixel came from.
 */
#include <gtest/gtest.h>

#include "bitmap.h"
#include "orientation.h"
#include "sampling_plan.h"

namespace ambrell {
namespace {

// Every pixel of a small picture names its own stored position.
Bitmap24 NumberedPicture(PictureSize size) {
  Bitmap24 bitmap(size);
  for (int32_t y = 0; y < size.height; ++y)
    for (int32_t x = 0; x < size.width; ++x) {
      bitmap.Row(y)[3 * x] = uint8_t(x);
      bitmap.Row(y)[3 * x + 1] = uint8_t(y);
    }
  return bitmap;
}

TEST(SampleIndex, TakesThePixelUnderEachTargetCentre) {
  // Each case equals floor((2i + 1) × source / (2 × target)), the source pixel under the centre of
  // target pixel i. For example, floor(1999 × 65500 / 2000) = 65467.
  EXPECT_EQ(SampleIndex(0, 2, 4), 1);
  EXPECT_EQ(SampleIndex(1, 2, 4), 3);
  EXPECT_EQ(SampleIndex(0, 1, 5), 2);
  EXPECT_EQ(SampleIndex(2, 3, 3), 2);
  EXPECT_EQ(SampleIndex(999, 1000, 65500), 65467);
}

TEST(StretchPointSampled, CopiesWholeSourcePixels) {
  const Bitmap24 source = NumberedPicture({4, 4});
  const Bitmap24 target = StretchPointSampled(source, {2, 1});
  ASSERT_EQ(target.size(), (PictureSize{2, 1}));
  // Target columns 0 and 1 sample source columns 1 and 3 on source row 2, so bytes 0, 1, 3 and 4
  // read 1, 2, 3, 2.
  EXPECT_EQ(target.Row(0)[0], 1);
  EXPECT_EQ(target.Row(0)[1], 2);
  EXPECT_EQ(target.Row(0)[3], 3);
  EXPECT_EQ(target.Row(0)[4], 2);
}

// Where the upright picture's corner pixels come from in a 3 by 2 stored picture.
TEST(PlanSampling, TurnsEveryOrientationUpright) {
  const PictureSize stored{3, 2};
  const struct {
    int tag;
    int topLeftX, topLeftY, topRightX, topRightY;
  } cases[] = {
      {1, 0, 0, 2, 0}, {2, 2, 0, 0, 0}, {3, 2, 1, 0, 1}, {4, 0, 1, 2, 1},
      {5, 0, 0, 0, 1}, {6, 0, 1, 0, 0}, {7, 2, 1, 2, 0}, {8, 2, 0, 2, 1},
  };
  for (const auto& c : cases) {
    const Orientation orientation{c.tag};
    const PictureSize upright = orientation.Upright(stored);
    const SamplingPlan plan = PlanSampling(stored, orientation, upright);
    // Gather the upright picture as a decoder would, one stored row at a time.
    std::vector<std::pair<int, int>> picture(size_t(upright.width) * upright.height);
    // Stored row sy fills upright line lineOfStoredRow[sy], taking pixel i from stored column
    // storedColumnOfPixel[i]; with linesAreColumns set, that line is an upright column.
    for (int32_t sy = 0; sy < stored.height; ++sy) {
      const int32_t line = plan.lineOfStoredRow[sy];
      ASSERT_GE(line, 0);
      for (size_t i = 0; i < plan.storedColumnOfPixel.size(); ++i) {
        const int32_t x = plan.linesAreColumns ? line : int32_t(i);
        const int32_t y = plan.linesAreColumns ? int32_t(i) : line;
        picture[size_t(y) * upright.width + x] = {plan.storedColumnOfPixel[i], sy};
      }
    }
    EXPECT_EQ(picture[0], std::make_pair(c.topLeftX, c.topLeftY)) << "tag " << c.tag;
    EXPECT_EQ(picture[size_t(upright.width) - 1], std::make_pair(c.topRightX, c.topRightY)) << "tag " << c.tag;
    // Only tags 1 and 2, which neither flip vertically nor swap rows with columns, keep stored
    // rows in upright order.
    EXPECT_EQ(plan.linesInStoredOrder, c.tag == 1 || c.tag == 2) << "tag " << c.tag;
  }
}

TEST(ReadExifOrientation, FindsTheTagAndSurvivesMalformedSegments) {
  std::vector<uint8_t> exif = {'E', 'x', 'i',  'f',  0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8,
                               0,   1,   0x01, 0x12, 0, 3, 0,   0,   0, 1,  0, 6, 0, 0};
  // Broken segments must give tag 1 rather than an error; the edits stay in the buffer from one
  // check to the next.
  EXPECT_EQ(ReadExifOrientation(exif).tag, 6);
  exif[25] = 9;  // out of range
  EXPECT_EQ(ReadExifOrientation(exif).tag, 1);
  exif[13] = 200;  // directory beyond the end
  EXPECT_EQ(ReadExifOrientation(exif).tag, 1);
  exif[13] = 8;
  exif[15] = 0xFF;  // more entries than the segment holds
  EXPECT_EQ(ReadExifOrientation(std::span(exif).first(24)).tag, 1);
  EXPECT_EQ(ReadExifOrientation({}).tag, 1);
}

}  // namespace
}  // namespace ambrell
