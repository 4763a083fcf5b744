#include "band_plan.h"

#include <numeric>

namespace ambrell {
namespace {

constexpr size_t kScanPiece = 256 * 1024;
constexpr uint8_t kMarker = 0xFF;
constexpr uint8_t kFirstRestart = 0xD0;
constexpr uint8_t kLastRestart = 0xD7;
constexpr uint8_t kEndOfImage = 0xD9;
// Band starts in a band: each band decodes the rows up to the start before it again, as
// context, and the rows of the bands in work are held in memory.
constexpr uint32_t kEntriesPerBand = 8;

uint32_t Ceiling(uint64_t a, uint64_t b) { return uint32_t((a + b - 1) / b); }

// Finds where each restart interval's data starts and where the picture ends; false when
// the markers are not all in order or the picture does not end properly.
bool FindIntervals(const PictureSource& source, BandPlan& plan) {
  plan.intervalStarts = {plan.scanStart};
  std::vector<uint8_t> piece(kScanPiece);
  bool afterMarkerByte = false;
  for (uint64_t offset = plan.scanStart;;) {
    const size_t got = source.Read(offset, piece);
    if (got == 0) return false;
    for (size_t i = 0; i < got; ++i) {
      const uint8_t byte = piece[i];
      if (!afterMarkerByte) {
        afterMarkerByte = byte == kMarker;
        continue;
      }
      if (byte == kMarker) continue;  // fill bytes before a marker
      afterMarkerByte = false;
      if (byte == 0) continue;  // a stuffed 0xFF of the data
      if (byte == kEndOfImage) {
        plan.dataEnd = offset + i - 1;
        return true;
      }
      const size_t index = plan.intervalStarts.size() - 1;
      if (byte < kFirstRestart || byte > kLastRestart || byte != kFirstRestart + index % 8) return false;
      plan.intervalStarts.push_back(offset + i + 1);
    }
    offset += got;
  }
}

// Where the frame header gives the picture's height, inside the header's bytes.
std::optional<size_t> HeightField(const std::vector<uint8_t>& header) {
  for (size_t at = 2; at + 4 <= header.size() && header[at] == kMarker;) {
    const uint8_t marker = header[at + 1];
    if (marker == 0xC0 || marker == 0xC1) return at + 5;
    at += 2 + (size_t(header[at + 2]) << 8 | header[at + 3]);
  }
  return std::nullopt;
}

}  // namespace

std::optional<BandPlan> PlanBands(const JpegDecoder& header, const PictureSource& source, unsigned decoders) {
  const jpeg_decompress_struct& codec = header.codec();
  auto& readable = const_cast<jpeg_decompress_struct&>(codec);
  if (decoders < 2 || codec.restart_interval == 0 || codec.arith_code || codec.progressive_mode ||
      jpeg_has_multiple_scans(&readable))
    return std::nullopt;
  BandPlan plan;
  if (codec.comps_in_scan == 1) {
    const jpeg_component_info& only = *codec.cur_comp_info[0];
    if (only.h_samp_factor != 1 || only.v_samp_factor != 1) return std::nullopt;
    plan.mcusPerRow = only.width_in_blocks;
    plan.imcuRows = only.height_in_blocks;
    plan.imcuRowHeight = DCTSIZE;
  } else {
    plan.mcusPerRow = Ceiling(codec.image_width, uint64_t(codec.max_h_samp_factor) * DCTSIZE);
    plan.imcuRows = Ceiling(codec.image_height, uint64_t(codec.max_v_samp_factor) * DCTSIZE);
    plan.imcuRowHeight = uint32_t(codec.max_v_samp_factor) * DCTSIZE;
  }
  plan.restartInterval = codec.restart_interval;
  plan.rowsBetweenEntries = plan.restartInterval / std::gcd(plan.mcusPerRow, plan.restartInterval);
  if (plan.imcuRows < 2 * plan.rowsBetweenEntries) return std::nullopt;
  plan.imcuRowsPerBand = kEntriesPerBand * plan.rowsBetweenEntries;
  if (plan.bands() < 2) return std::nullopt;
  plan.scanStart = header.ScanDataOffset();
  if (!FindIntervals(source, plan)) return std::nullopt;
  if (plan.intervalStarts.size() != Ceiling(uint64_t(plan.mcusPerRow) * plan.imcuRows, plan.restartInterval))
    return std::nullopt;
  return plan;
}

std::unique_ptr<JpegDecoder> BandDecoder(const BandPlan& plan, const PictureSource& source, size_t band,
                                         uint32_t imageHeight, uint32_t& firstRow) {
  // One band start of context before the band, so that the smooth upsampling of its first
  // rows sees the rows above them.
  const uint32_t first = band == 0 ? 0 : uint32_t(band) * plan.imcuRowsPerBand - plan.rowsBetweenEntries;
  firstRow = first * plan.imcuRowHeight;
  const size_t interval = size_t(uint64_t(first) * plan.mcusPerRow / plan.restartInterval);
  const uint64_t entry = plan.intervalStarts.at(interval);
  const uint32_t shift = uint32_t(interval % 8);

  auto header = std::make_shared<std::vector<uint8_t>>(size_t(plan.scanStart));
  header->resize(source.Read(0, *header));
  if (const std::optional<size_t> height = HeightField(*header); height && *height + 1 < header->size()) {
    const uint32_t left = imageHeight - firstRow;
    (*header)[*height] = uint8_t(left >> 8);
    (*header)[*height + 1] = uint8_t(left);
  }
  const uint64_t coded = plan.dataEnd + 2 - entry;  // the end-of-image marker included
  const auto read = [header, &source, entry, shift](uint64_t offset, std::span<uint8_t> bytes) -> size_t {
    if (offset < header->size()) {
      const size_t count = std::min<size_t>(bytes.size(), header->size() - size_t(offset));
      std::copy_n(header->data() + offset, count, bytes.data());
      return count;
    }
    const uint64_t at = entry + (offset - header->size());
    const size_t got = source.Read(at, bytes);
    uint8_t before = 0;
    if (at > entry) source.Read(at - 1, {&before, 1});
    for (size_t i = 0; i < got; ++i) {
      const uint8_t byte = bytes[i];
      if (before == kMarker && byte >= kFirstRestart && byte <= kLastRestart)
        bytes[i] = uint8_t(kFirstRestart + ((byte - kFirstRestart - shift) & 7));
      before = byte;
    }
    return got;
  };
  auto decoder = std::make_unique<JpegDecoder>(read, header->size() + coded);
  decoder->ReadHeader();
  return decoder;
}

}  // namespace ambrell
