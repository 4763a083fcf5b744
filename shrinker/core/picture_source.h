#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "file_io.h"
#include "jpeg_decoder.h"

namespace ambrell {

// Where a picture's bytes come from: memory, or a file read piece by piece. Each decoding
// pass over the picture, and each band of it decoded at once, gets a decoder of its own.
class PictureSource {
 public:
  explicit PictureSource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  explicit PictureSource(const SourceFile& file) : file_(&file) {}

  uint64_t size() const { return file_ ? file_->size() : bytes_.size(); }
  bool empty() const { return size() == 0; }
  // Reads into `bytes` from `offset`: how many were read, 0 at the end.
  size_t Read(uint64_t offset, std::span<uint8_t> bytes) const;
  // A decoder over the whole picture that has read its header.
  std::unique_ptr<JpegDecoder> ReadHeader() const;

 private:
  std::span<const uint8_t> bytes_;
  const SourceFile* file_ = nullptr;
};

}  // namespace ambrell
