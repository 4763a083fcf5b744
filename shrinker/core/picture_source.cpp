/*
 * Reads picture bytes from either a file or a span in memory, and opens a JpegDecoder over
 * whichever it holds; that decoder has read the header before it is returned.
 */
#include "picture_source.h"

#include <algorithm>
#include <cstring>

namespace ambrell {

size_t PictureSource::Read(uint64_t offset, std::span<uint8_t> bytes) const {
  if (file_) return file_->Read(offset, bytes);
  // Past the end of memory this returns 0, as at the end of a file; otherwise the copy is clipped
  // to what remains.
  if (offset >= bytes_.size()) return 0;
  const size_t count = std::min<size_t>(bytes.size(), bytes_.size() - size_t(offset));
  std::memcpy(bytes.data(), bytes_.data() + offset, count);
  return count;
}

std::unique_ptr<JpegDecoder> PictureSource::ReadHeader() const {
  auto decoder =
      file_ ? std::make_unique<JpegDecoder>(
                  [file = file_](uint64_t offset, std::span<uint8_t> bytes) { return file->Read(offset, bytes); },
                  file_->size())
            : std::make_unique<JpegDecoder>(bytes_);
  decoder->ReadHeader();
  return decoder;
}

}  // namespace ambrell
