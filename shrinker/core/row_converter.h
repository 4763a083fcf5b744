#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "grey_dither.h"

namespace ambrell {

// Turns a picture's decoded rows, in order, into 24-bit RGB: colour rows as they are, grey
// rows dithered to libjpeg's 236 levels. Once the rows are known to repeat one flat row for
// good, grey rows are dithered only until the dither repeats itself every two rows; from
// then on the last two are repeated.
class RowConverter {
 public:
  RowConverter(bool grey, size_t width);

  // The next row, `flat` when it and every later one are the same; into `rgb`, or passed
  // over when `rgb` is null (a grey row is dithered all the same).
  void Convert(const uint8_t* samples, bool flat, uint8_t* rgb);

 private:
  size_t width_;
  std::optional<GreyDither> dither_;
  std::vector<uint8_t> levels_;
  uint64_t row_ = 0;
  std::optional<uint64_t> flatSince_;
  std::optional<GreyDither> ditherAfterRow_[2];  // by the parity of the row
  std::vector<uint8_t> lastRows_[2];
  bool repeating_ = false;
};

}  // namespace ambrell
