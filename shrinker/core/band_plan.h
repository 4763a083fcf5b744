#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "jpeg_decoder.h"
#include "picture_source.h"

namespace ambrell {

// How a picture with restart markers is cut into bands of rows that decode at once, each
// by a decoder of its own: every band starts where a restart interval starts a row of
// MCUs, so that its data can be entered there. Only for a single Huffman-coded scan whose
// restart markers all come in order up to the end of the picture; anything else is decoded
// in one piece.
struct BandPlan {
  uint32_t imcuRowHeight = 0;       // pixel rows in a row of MCUs
  uint32_t imcuRows = 0;            // rows of MCUs in the picture
  uint32_t rowsBetweenEntries = 0;  // rows of MCUs from one possible band start to the next
  uint32_t imcuRowsPerBand = 0;     // a multiple of rowsBetweenEntries
  uint32_t mcusPerRow = 0;
  uint32_t restartInterval = 0;          // MCUs
  std::vector<uint64_t> intervalStarts;  // where each interval's data starts
  uint64_t scanStart = 0;                // where the header ends and the coded data begins
  uint64_t dataEnd = 0;                  // where the end-of-image marker is
  size_t bands() const { return (imcuRows + imcuRowsPerBand - 1) / imcuRowsPerBand; }
};

// The plan for `decoders` decoders at once, or nothing when the picture cannot be cut.
std::optional<BandPlan> PlanBands(const JpegDecoder& header, const PictureSource& source, unsigned decoders);

// A decoder of the picture from band `band`'s first row of context (the band's first row,
// or where the data can be entered before it) to the picture's end: the header, with the
// picture's height cut to what is left, then the coded data from that point, its restart
// markers numbered anew from 0. Its first row is the picture's row `firstRow`.
std::unique_ptr<JpegDecoder> BandDecoder(const BandPlan& plan, const PictureSource& source, size_t band,
                                         uint32_t imageHeight, uint32_t& firstRow);

}  // namespace ambrell
