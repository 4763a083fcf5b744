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

// What the caller will do with the rows.
struct RowsWanted {
  std::vector<bool> needed;  // the rows read into a buffer; the others may go unseen
  unsigned decoders = 1;     // threads that may decode
  // Whether bands are worth their cost: they take the cores that would otherwise encode
  // while decoding goes on, so they are only for small copies of large pictures.
  bool bands = false;
};

// Starts decoding the picture whose header `decoder` has read; libjpeg may take up to
// `mostMemory` bytes.
std::unique_ptr<PictureRows> StartRows(const PictureSource& source, std::unique_ptr<JpegDecoder> decoder,
                                       size_t mostMemory, RowsWanted wanted);

}  // namespace ambrell
