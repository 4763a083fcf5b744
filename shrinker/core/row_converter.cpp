/*
 * Turns rows into RGB one call at a time, in order. Colour rows are copied. Grey rows go through
 * GreyDither and Expand, until flat rows make the dither state repeat every two rows; from then on
 * the saved pair of rows is replayed.
 */
#include "row_converter.h"

#include <algorithm>
#include <cstring>

namespace ambrell {
namespace {

void Expand(const uint8_t* levels, size_t width, uint8_t* rgb) {
  for (size_t x = 0; x < width; ++x, rgb += 3) rgb[0] = rgb[1] = rgb[2] = levels[x];
}

}  // namespace

RowConverter::RowConverter(bool grey, size_t width) : width_(width) {
  if (grey) {
    // Only grey pictures need the dither and its buffers; colour conversion is a plain copy of
    // width * 3 bytes.
    dither_.emplace(width);
    levels_.resize(width);
    for (std::vector<uint8_t>& last : lastRows_) last.resize(width);
  }
}

void RowConverter::Convert(const uint8_t* samples, bool flat, uint8_t* rgb) {
  if (!dither_) {
    if (rgb) std::memcpy(rgb, samples, width_ * 3);
  } else if (!flat || !flatSince_) {
    // On the first flat row, its number is remembered and the dither state after it is saved in
    // the slot for its parity.
    if (flat) flatSince_ = row_;
    dither_->Row(samples, levels_.data());
    if (rgb) Expand(levels_.data(), width_, rgb);
    if (flat) ditherAfterRow_[row_ % 2] = *dither_;
  } else {
    std::vector<uint8_t>& last = lastRows_[row_ % 2];
    if (!repeating_) {
      dither_->Row(samples, last.data());
      // The same state as two rows ago, both reached on the flat row: the rows repeat.
      std::optional<GreyDither>& twoRowsAgo = ditherAfterRow_[row_ % 2];
      // Once this is true, dithering stops and lastRows_ hold the two alternating rows; e.g. if
      // rows are flat from row 10, row 12 compares its state with the one after row 10.
      repeating_ = row_ > *flatSince_ + 1 && twoRowsAgo && dither_->SameStateAs(*twoRowsAgo);
      twoRowsAgo = *dither_;
    }
    // While repeating, each row gives the row saved for its parity, which was dithered two rows
    // earlier.
    if (rgb) Expand(last.data(), width_, rgb);
  }
  ++row_;
}

}  // namespace ambrell
