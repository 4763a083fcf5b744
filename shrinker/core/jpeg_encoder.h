#pragma once

#include <cstdint>
#include <vector>

#include "jpeg_error.h"
#include "size_rules.h"

namespace ambrell {

// Encodes 24-bit RGB rows, top to bottom, into a baseline JPEG in memory: libjpeg's
// defaults (4:2:0 YCbCr, standard Huffman tables, JFIF 1.01) at quality 100 with the
// floating-point forward DCT.
class JpegEncoder {
 public:
  explicit JpegEncoder(PictureSize size);
  ~JpegEncoder();
  JpegEncoder(const JpegEncoder&) = delete;
  JpegEncoder& operator=(const JpegEncoder&) = delete;

  void WriteRow(const uint8_t* rgb);
  std::vector<uint8_t> Finish();

  // libjpeg's destination manager over a growing byte vector; first member for libjpeg.
  struct Destination {
    jpeg_destination_mgr manager{};
    std::vector<uint8_t> bytes;
  };

 private:
  JpegErrorTrap trap_;
  jpeg_compress_struct codec_{};
  Destination destination_;
};

}  // namespace ambrell
