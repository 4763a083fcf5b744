#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "jpeg_decoder.h"
#include "picture_source.h"

namespace ambrell {

// The stored rows of a picture, top to bottom, in 24-bit RGB, decoded the fastest way the
// picture and the cores given allow, always to the same bytes: with restart markers that
// start rows of MCUs, in bands by several decoders at once; a grey picture with its
// decoding on a thread of its own, the dithering on the caller's; anything else in one
// piece on the caller's thread.
class PictureRows {
 public:
  virtual ~PictureRows() = default;
  // The next stored row into `rgb`, three bytes for each pixel, or passed over when null.
  virtual void ReadRow(uint8_t* rgb) = 0;
  virtual void Finish() = 0;
};

// Starts decoding the picture whose header `decoder` has read; libjpeg may take up to
// `mostMemory` bytes; at most `decoders` threads decode it. `needed` says which rows will
// be read into a buffer; the others may be passed over unseen.
std::unique_ptr<PictureRows> StartRows(const PictureSource& source, std::unique_ptr<JpegDecoder> decoder,
                                       size_t mostMemory, unsigned decoders, std::vector<bool> needed);

}  // namespace ambrell
