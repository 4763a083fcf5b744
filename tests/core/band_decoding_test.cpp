// Pictures with restart markers decoded in bands on several threads: the same bytes as
// one decoder gives.
#include <gtest/gtest.h>

#include "band_plan.h"
#include "picture_source.h"
#include "shrink_picture.h"
#include "test_pictures.h"

namespace ambrell {
namespace {

using testing_support::MakeJpeg;
using testing_support::PictureRecipe;

// The decoder count for the banded runs; every result is compared with a run asking for a single
// decoder.
constexpr unsigned kDecoders = 3;

// True when PlanBands finds a way to split the picture among kDecoders decoders. The outputs alone
// cannot show which path was taken, so this tells it.
bool CutIntoBands(const std::vector<uint8_t>& jpeg) {
  const PictureSource source(jpeg);
  return PlanBands(*source.ReadHeader(), source, kDecoders).has_value();
}

// The cases count restart intervals both in MCUs and in MCU rows, with several chroma samplings,
// grey and CMYK pictures, and sizes that are not multiples of an MCU.
TEST(BandDecoding, GivesExactlyWhatOneDecoderGives) {
  const struct {
    const char* name;
    PictureRecipe recipe;
  } cases[] = {
      {"every MCU, 4:2:0", {.width = 333, .height = 517, .restartMcus = 1}},
      {"every 2 MCUs, 4:2:2", {.width = 301, .height = 450, .restartMcus = 2, .lumaH = 2, .lumaV = 1}},
      {"every 7 MCUs, 4:4:4", {.width = 250, .height = 700, .restartMcus = 7, .lumaH = 1, .lumaV = 1}},
      {"every MCU row", {.width = 640, .height = 480, .restartRows = 1}},
      {"every 3 MCU rows, odd size", {.width = 401, .height = 779, .restartRows = 3}},
      {"grey, every MCU row", {.width = 333, .height = 700, .space = JCS_GRAYSCALE, .restartRows = 1}},
      {"grey, every 5 MCUs", {.width = 99, .height = 801, .space = JCS_GRAYSCALE, .restartMcus = 5}},
      {"CMYK, every MCU row", {.width = 200, .height = 400, .space = JCS_CMYK, .restartRows = 1}},
  };
  for (const auto& c : cases) {
    const std::vector<uint8_t> picture = MakeJpeg(c.recipe);
    // ASSERT ends the test at a picture that cannot be cut, because comparing it would not test
    // bands at all.
    ASSERT_TRUE(CutIntoBands(picture)) << c.name;
    EXPECT_TRUE(DecodeUpright(picture, kDecoders).pixels == DecodeUpright(picture, 1).pixels) << c.name;
    // Shrinking to 25 percent compares the encoded output bytes as well, not only the decoded
    // pixels.
    const ShrinkSettings small{ShrinkMode::Percent, 25, 0, 0};
    EXPECT_EQ(*ShrinkJpeg(picture, small, kDecoders), *ShrinkJpeg(picture, small, 1)) << c.name;
  }
}

TEST(BandDecoding, LeavesWhatItCannotCutToOneDecoderWithTheSameResult) {
  const std::vector<uint8_t> whole = MakeJpeg({.width = 640, .height = 480, .restartRows = 1});
  // Keeps the first half of the bytes, cutting the scan partway.
  const std::vector<uint8_t> truncated(whole.begin(), whole.begin() + long(whole.size() / 2));
  std::vector<uint8_t> outOfOrder = whole;
  // Turns the second FF D3 marker (RST3) into FF D5 (RST5), so the restart markers no longer run
  // in order.
  for (size_t i = 0, seen = 0; i + 1 < outOfOrder.size(); ++i)
    if (outOfOrder[i] == 0xFF && outOfOrder[i + 1] == 0xD3 && ++seen == 2) outOfOrder[i + 1] = 0xD5;
  // Each case lacks something that banding needs: the whole scan, ordered restart markers, any
  // restart marker at all, a sequential scan, or enough rows.
  const struct {
    const char* name;
    std::vector<uint8_t> picture;
  } cases[] = {
      {"truncated", truncated},
      {"restart markers out of order", outOfOrder},
      {"no restart markers", MakeJpeg({.width = 640, .height = 480})},
      {"progressive", MakeJpeg({.width = 640, .height = 480, .progressive = true, .restartRows = 1})},
      {"too few rows", MakeJpeg({.width = 640, .height = 16, .restartRows = 1})},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(CutIntoBands(c.picture)) << c.name;
    // Falling back must still give one decoder's pixels, damaged input included.
    EXPECT_TRUE(DecodeUpright(c.picture, kDecoders).pixels == DecodeUpright(c.picture, 1).pixels) << c.name;
  }
}

}  // namespace
}  // namespace ambrell
