#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "file_io.h"
#include "grey_dither.h"
#include "jpeg_error.h"
#include "orientation.h"
#include "size_rules.h"

namespace ambrell {

// Decodes one JPEG picture, held in memory or read piece by piece from a file, row by row
// into 24-bit RGB: floating-point inverse DCT, full scale, smooth upsampling, block
// smoothing. Grey pictures are dithered to libjpeg's 236 grey levels (Floyd-Steinberg);
// CMYK and YCCK become RGB.
//
// The work is bounded by the data: a picture that declares far more pixels than its data
// could describe, or that has more scans than any encoder makes, is refused as damaged
// (PictureError); once the data has ended, the flat rows that follow are made without
// decoding them.
class JpegDecoder {
 public:
  explicit JpegDecoder(std::span<const uint8_t> data);
  explicit JpegDecoder(const SourceFile& file);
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
  // Decodes the next stored row into `rgb`, three bytes for each of the stored width's
  // pixels. With `rgb` null the row is passed over, at no cost once the rows are flat.
  void ReadRow(uint8_t* rgb);
  void Finish();

  // libjpeg's source manager over a file, and the progress monitor that counts scans.
  // First members for libjpeg.
  struct FileInput {
    jpeg_source_mgr manager{};
    const SourceFile* file = nullptr;
    uint64_t offset = 0;
    std::vector<uint8_t> buffer;
    std::optional<std::string> readError;
  };
  struct ScanCounter {
    jpeg_progress_mgr manager{};
    bool tooMany = false;
  };

 private:
  enum class Conversion { None, GreyLevels, Cmyk };
  template <class Call>
  auto Run(Call&& call) -> decltype(call());
  void RefuseWhatTheDataCannotHold() const;
  void DecodeRow(uint8_t* rgb);
  void MakeFlatRow(uint8_t* rgb);
  void ConvertRow(uint8_t* rgb);
  void NoteWhereTheFlatRowsStart();

  JpegErrorTrap trap_;
  jpeg_decompress_struct codec_{};
  FileInput fileInput_;
  ScanCounter scans_;
  uint64_t dataSize_;
  Orientation orientation_;
  Conversion conversion_ = Conversion::None;
  std::vector<uint8_t> scratch_;
  std::vector<uint8_t> passedOver_;
  std::optional<GreyDither> dither_;
  JDIMENSION rowsRead_ = 0;
  // Once the data has ended, every row from this one on is made from the same decoded row,
  // without decoding, which keeps a huge claimed size with little data from taking ages.
  JDIMENSION flatFrom_ = 0;
  std::vector<uint8_t> flatRow_;  // as converted; for grey, the samples before dithering
  // Grey flat rows are dithered until the dither repeats itself every two rows; from then
  // on the last two rows are repeated.
  std::optional<GreyDither> ditherAfterRow_[2];  // by the parity of the row
  std::vector<uint8_t> lastFlatRows_[2];
  bool flatRowsRepeat_ = false;
};

}  // namespace ambrell
