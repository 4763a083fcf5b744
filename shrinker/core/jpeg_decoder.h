#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "jpeg_error.h"
#include "orientation.h"
#include "size_rules.h"

namespace ambrell {

// Decodes one JPEG picture, held in memory or read piece by piece from a file, row by row
// into samples: floating-point inverse DCT, full scale, smooth upsampling, block smoothing.
// A grey picture gives one byte a pixel, not yet dithered (RowConverter does that); every
// other picture 24-bit RGB, CMYK and YCCK converted.
//
// The work is bounded by the data: a picture that declares far more pixels than its data
// could describe, or that has more scans than any encoder makes, is refused as damaged
// (PictureError); once the data has ended, the flat rows that follow are made without
// decoding them.
class JpegDecoder {
 public:
  // Reads the bytes at an offset into the span given, as many as there are: how many.
  using Reader = std::function<size_t(uint64_t offset, std::span<uint8_t> bytes)>;

  explicit JpegDecoder(std::span<const uint8_t> data);
  // Data of `size` bytes read piece by piece; `read` may throw, and its text is the error.
  JpegDecoder(Reader read, uint64_t size);
  ~JpegDecoder();
  JpegDecoder(const JpegDecoder&) = delete;
  JpegDecoder& operator=(const JpegDecoder&) = delete;

  // Parses the header: the stored size and the orientation are known afterwards.
  void ReadHeader();
  PictureSize storedSize() const;
  Orientation orientation() const { return orientation_; }
  // The memory the decoder needs beyond a few rows: the whole picture's coefficients when
  // it is coded in several scans, nothing otherwise.
  size_t WholeImageBytes() const;

  // Starts decoding; libjpeg may take up to `mostMemory` bytes.
  void Start(size_t mostMemory);
  // After Start: whether the whole input is read into the decoder's own buffers, so that
  // the data it was made from is no longer needed. It then reads no more input.
  bool HoldsAllInput();
  bool grey() const { return codec_.jpeg_color_space == JCS_GRAYSCALE; }
  size_t bytesPerPixel() const { return grey() ? 1 : 3; }
  // Decodes the next stored row into `samples`, bytesPerPixel() for each of the stored
  // width's pixels. With `samples` null the row is passed over, at no cost once the rows
  // are flat.
  void ReadRow(uint8_t* samples);
  // After ReadRow: whether this row and every later one are the same flat row.
  bool FlatFromHere() const { return flatFrom_ && rowsRead_ >= flatFrom_; }
  void Finish();

  // For decoding bands of the picture at once (band_decoding.h), after ReadHeader.
  const jpeg_decompress_struct& codec() const { return codec_; }
  // Where the first scan's coded data starts in the data.
  uint64_t ScanDataOffset() const;

  // libjpeg's source manager over a reader, and the progress monitor that counts scans.
  // First members for libjpeg.
  struct ReaderInput {
    jpeg_source_mgr manager{};
    Reader read;
    uint64_t offset = 0;
    std::vector<uint8_t> buffer;
    std::optional<std::string> readError;
  };
  struct ScanCounter {
    jpeg_progress_mgr manager{};
    bool tooMany = false;
  };

 private:
  enum class Conversion { None, Cmyk };
  template <class Call>
  auto Run(Call&& call) -> decltype(call());
  void RefuseWhatTheDataCannotHold() const;
  void DecodeRow(uint8_t* samples);
  void ConvertRow(uint8_t* rgb) const;
  void NoteWhereTheFlatRowsStart();

  JpegErrorTrap trap_;
  jpeg_decompress_struct codec_{};
  ReaderInput input_;
  ScanCounter scans_;
  uint64_t dataSize_;
  Orientation orientation_;
  Conversion conversion_ = Conversion::None;
  std::vector<uint8_t> scratch_;
  std::vector<uint8_t> passedOver_;
  JDIMENSION rowsRead_ = 0;
  // Once the data has ended, every row from this one on is a copy of flatRow_, made
  // without decoding, which keeps a huge claimed size with little data from taking ages.
  JDIMENSION flatFrom_ = 0;
  std::vector<uint8_t> flatRow_;
};

}  // namespace ambrell
