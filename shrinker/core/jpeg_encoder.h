#pragma once

#include <cstdint>
#include <vector>

#include "file_io.h"
#include "jpeg_error.h"
#include "size_rules.h"

namespace ambrell {

// Encodes 24-bit RGB rows, top to bottom, into a baseline JPEG: libjpeg's defaults (4:2:0
// YCbCr, standard Huffman tables, JFIF 1.01) at quality 100 with the floating-point forward
// DCT. The bytes go into memory, or with `file` straight into that file as they come, which
// keeps the encoded picture out of memory; a failed write throws the file's error.
class JpegEncoder {
 public:
  explicit JpegEncoder(PictureSize size, OutputFile* file = nullptr);
  ~JpegEncoder();
  JpegEncoder(const JpegEncoder&) = delete;
  JpegEncoder& operator=(const JpegEncoder&) = delete;

  void WriteRow(const uint8_t* rgb);
  // The encoded picture; empty when it went into a file.
  std::vector<uint8_t> Finish();

  // libjpeg's destination manager: a byte vector that grows, or that is handed to the file
  // each time it fills. First member for libjpeg.
  struct Destination {
    jpeg_destination_mgr manager{};
    std::vector<uint8_t> bytes;
    OutputFile* file = nullptr;
  };

 private:
  template <class Call>
  void Run(Call&& call);

  JpegErrorTrap trap_;
  jpeg_compress_struct codec_{};
  Destination destination_;
};

}  // namespace ambrell
