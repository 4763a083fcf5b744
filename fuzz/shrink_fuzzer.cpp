// libFuzzer target: one picture from memory through the whole shrinking, the preview's
// decoding included. The last byte of the input chooses the size rule, so that plain JPEG
// files serve as seeds.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "jpeg_decoder.h"
#include "jpeg_error.h"
#include "picture_error.h"
#include "shrink_picture.h"

namespace {

using ambrell::ShrinkMode;
using ambrell::ShrinkSettings;

const ShrinkSettings kRules[] = {
    {ShrinkMode::Percent, 50, 0, 0},       {ShrinkMode::Percent, 100, 0, 0}, {ShrinkMode::Percent, 1, 0, 0},
    {ShrinkMode::ByHeight, 0, 7, 0},       {ShrinkMode::ByWidth, 0, 0, 13},  {ShrinkMode::Exact, 0, 3, 5},
    {ShrinkMode::BoundByRatio, 0, 30, 20}, {ShrinkMode::Percent, 37, 0, 0},
};

// Pictures larger than this take more than a moment to decode, which only slows the search.
constexpr int64_t kMostPixels = 4'000'000;

bool SmallEnough(const std::vector<uint8_t>& picture) {
  ambrell::JpegDecoder decoder(picture);
  decoder.ReadHeader();
  const ambrell::PictureSize size = decoder.storedSize();
  return int64_t(size.width) * size.height <= kMostPixels;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::vector<uint8_t> picture(data, data + size);
  const ShrinkSettings& rule = kRules[data[size - 1] % (sizeof kRules / sizeof kRules[0])];
  try {
    if (!SmallEnough(picture)) return 0;
    ambrell::ShrinkJpeg(picture, rule);
    ambrell::DecodeUpright(picture, [](ambrell::PictureSize upright) {
      return ambrell::PictureSize{std::min(upright.width, 211), std::min(upright.height, 207)};
    });
  } catch (const ambrell::JpegError&) {
    // A picture libjpeg cannot decode is an expected outcome,
  } catch (const ambrell::PictureError&) {
    // and so is one refused as damaged.
  }
  return 0;
}
