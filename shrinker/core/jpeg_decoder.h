#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "jpeg_error.h"
#include "orientation.h"
#include "size_rules.h"

namespace ambrell {

// Decodes one JPEG picture held in memory, row by row, into 24-bit RGB: floating-point
// inverse DCT, full scale, smooth upsampling, block smoothing. Greyscale pictures pass
// libjpeg's one-pass quantizer (236 levels, Floyd-Steinberg); CMYK and YCCK become RGB.
// A picture whose whole-image buffers would need far more memory than its data could
// fill is refused with libjpeg's error for missing backing store.
class JpegDecoder {
 public:
  explicit JpegDecoder(std::span<const uint8_t> data);
  ~JpegDecoder();
  JpegDecoder(const JpegDecoder&) = delete;
  JpegDecoder& operator=(const JpegDecoder&) = delete;

  // Parses the header: the stored size and the orientation are known afterwards.
  void ReadHeader();
  PictureSize storedSize() const;
  Orientation orientation() const { return orientation_; }

  void Start();
  // After Start: whether the whole input is read into the decoder's own buffers, so that
  // the data it was made from is no longer needed. It then reads no more input.
  bool HoldsAllInput();
  // Decodes the next stored row into `rgb`, three bytes for each of the stored width's
  // pixels. With `rgb` null the row is passed over, at no cost once the rows are flat.
  void ReadRow(uint8_t* rgb);
  void Finish();

 private:
  enum class Conversion { None, GreyLevels, Cmyk };
  void ConvertRow(uint8_t* rgb) const;
  void NoteWhereTheFlatRowsStart();

  JpegErrorTrap trap_;
  jpeg_decompress_struct codec_{};
  size_t dataSize_;
  // Once the data has ended, every row from this one on is a copy of flatRow_, made
  // without decoding, which keeps a huge claimed size with little data from taking ages.
  JDIMENSION flatFrom_ = 0;
  std::vector<uint8_t> flatRow_;
  JDIMENSION rowsRead_ = 0;
  Orientation orientation_;
  Conversion conversion_ = Conversion::None;
  std::vector<uint8_t> scratch_;
  std::vector<uint8_t> passedOver_;
};

}  // namespace ambrell
