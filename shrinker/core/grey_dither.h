#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ambrell {

// libjpeg's one-pass colour quantizer for a grey picture: 236 evenly spread levels and
// Floyd-Steinberg error diffusion, serpentine (odd rows run right to left). Done here
// rather than inside libjpeg, it gives exactly the same levels, and its state can be
// compared, which lets a run of identical rows be dithered only until it repeats.
class GreyDither {
 public:
  explicit GreyDither(size_t width);

  // Dithers the next row of grey samples into grey levels, one byte a pixel.
  void Row(const uint8_t* grey, uint8_t* levels);

  // Whether the two carry the same errors into their next row, in the same direction: fed
  // the same rows from here on, they dither them alike.
  bool SameStateAs(const GreyDither& other) const { return oddRow_ == other.oddRow_ && errors_ == other.errors_; }

 private:
  size_t width_;
  std::vector<int16_t> errors_;  // one before the first column and one after the last
  bool oddRow_ = false;
};

}  // namespace ambrell
