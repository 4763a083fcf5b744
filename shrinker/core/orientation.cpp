/*
 * Finds the EXIF Orientation tag in an APP1 payload. After the "Exif\0\0" header is checked,
 * TiffReader takes the byte order from the TIFF structure's first bytes, and ReadExifOrientation
 * walks the entries of the first directory, checking each read with Fits. Any malformed step gives
 * the default orientation.
 */
#include "orientation.h"

#include <cstring>

namespace ambrell {
namespace {

constexpr uint16_t kOrientationTag = 0x0112;
constexpr uint16_t kShortType = 3;

class TiffReader {
 public:
  explicit TiffReader(std::span<const uint8_t> tiff) : tiff_(tiff) {}

  bool ReadByteOrder() {
    // Eight bytes hold the byte-order mark, the number 42 and the first directory's offset, so the
    // header reads below stay in bounds.
    if (tiff_.size() < 8) return false;
    if (tiff_[0] == 'I' && tiff_[1] == 'I')
      littleEndian_ = true;
    else if (tiff_[0] == 'M' && tiff_[1] == 'M')
      littleEndian_ = false;
    else
      return false;
    return U16(2) == 42;
  }
  // Written as a subtraction so that offset + length cannot overflow; e.g. size 20, offset 18,
  // length 12 gives 12 <= 2, which fails.
  bool Fits(size_t offset, size_t length) const { return offset <= tiff_.size() && length <= tiff_.size() - offset; }
  uint16_t U16(size_t at) const {
    return littleEndian_ ? uint16_t(tiff_[at] | tiff_[at + 1] << 8) : uint16_t(tiff_[at] << 8 | tiff_[at + 1]);
  }
  uint32_t U32(size_t at) const {
    return littleEndian_ ? uint32_t(U16(at)) | uint32_t(U16(at + 2)) << 16
                         : uint32_t(U16(at)) << 16 | uint32_t(U16(at + 2));
  }

 private:
  std::span<const uint8_t> tiff_;
  bool littleEndian_ = true;
};

}  // namespace

Orientation ReadExifOrientation(std::span<const uint8_t> app1) {
  static constexpr uint8_t kExifHeader[6] = {'E', 'x', 'i', 'f', 0, 0};
  if (app1.size() < sizeof kExifHeader || std::memcmp(app1.data(), kExifHeader, sizeof kExifHeader) != 0) return {};
  TiffReader tiff(app1.subspan(sizeof kExifHeader));
  if (!tiff.ReadByteOrder()) return {};
  // The offset counts from the start of the TIFF structure, just after the six-byte Exif header.
  const size_t directory = tiff.U32(4);
  if (!tiff.Fits(directory, 2)) return {};
  const size_t entries = tiff.U16(directory);
  for (size_t i = 0; i < entries; ++i) {
    // A two-byte count comes first, then 12-byte entries of tag, type, count and value; with the
    // directory at 8, entry 1 starts at 8 + 2 + 12 = 22.
    const size_t entry = directory + 2 + 12 * i;
    if (!tiff.Fits(entry, 12)) break;
    if (tiff.U16(entry) != kOrientationTag) continue;
    if (tiff.U16(entry + 2) != kShortType) return {};
    // A SHORT value sits in the first two bytes of the entry's four-byte value field.
    const int tag = tiff.U16(entry + 8);
    return tag >= 1 && tag <= 8 ? Orientation{tag} : Orientation{};
  }
  return {};
}

}  // namespace ambrell
