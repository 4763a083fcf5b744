#include "jpeg_decoder.h"

#include <algorithm>

namespace ambrell {
namespace {

constexpr int kGreyLevels = 236;
constexpr int kApp1 = JPEG_APP0 + 1;
// Memory for whole-image buffers (progressive pictures): some hundred times the data,
// never less than enough for pictures far larger than cameras make.
constexpr long kBufferBytesPerDataByte = 512;
constexpr long kLeastBufferBytes = 512L << 20;
// The rows after the end of the data that may still show it: the rows libjpeg decodes
// ahead of its output, and one more for the smooth upsampling.
constexpr int kInfluencedImcuRows = 4;

Orientation FindOrientation(const jpeg_decompress_struct& codec) {
  for (jpeg_saved_marker_ptr marker = codec.marker_list; marker; marker = marker->next) {
    if (marker->marker != kApp1) continue;
    const Orientation found = ReadExifOrientation({marker->data, marker->data_length});
    if (found.tag != 1) return found;
  }
  return {};
}

}  // namespace

JpegDecoder::JpegDecoder(std::span<const uint8_t> data) : dataSize_(data.size()) {
  codec_.err = &trap_.manager;
  try {
    Guarded(trap_, [&] { jpeg_create_decompress(&codec_); });
    Guarded(trap_, [&] {
      jpeg_mem_src(&codec_, data.data(), static_cast<unsigned long>(data.size()));
      jpeg_save_markers(&codec_, kApp1, 0xFFFF);
    });
  } catch (...) {
    jpeg_destroy_decompress(&codec_);
    throw;
  }
}

JpegDecoder::~JpegDecoder() { jpeg_destroy_decompress(&codec_); }

void JpegDecoder::ReadHeader() {
  Guarded(trap_, [&] { jpeg_read_header(&codec_, TRUE); });
  orientation_ = FindOrientation(codec_);
}

PictureSize JpegDecoder::storedSize() const {
  return {static_cast<int32_t>(codec_.image_width), static_cast<int32_t>(codec_.image_height)};
}

void JpegDecoder::Start() {
  codec_.dct_method = JDCT_FLOAT;
  codec_.do_fancy_upsampling = TRUE;
  codec_.do_block_smoothing = TRUE;
  codec_.scale_num = codec_.scale_denom = 1;
  switch (codec_.jpeg_color_space) {
    case JCS_GRAYSCALE:
      codec_.out_color_space = JCS_GRAYSCALE;
      codec_.quantize_colors = TRUE;
      codec_.desired_number_of_colors = kGreyLevels;
      codec_.dither_mode = JDITHER_FS;
      codec_.two_pass_quantize = FALSE;
      conversion_ = Conversion::GreyLevels;
      break;
    case JCS_CMYK:
    case JCS_YCCK:
      codec_.out_color_space = JCS_CMYK;
      conversion_ = Conversion::Cmyk;
      break;
    default:
      codec_.out_color_space = JCS_RGB;
      conversion_ = Conversion::None;
  }
  codec_.mem->max_memory_to_use = std::max(kLeastBufferBytes, long(dataSize_) * kBufferBytesPerDataByte);
  Guarded(trap_, [&] { jpeg_start_decompress(&codec_); });
  if (conversion_ != Conversion::None) scratch_.resize(size_t(codec_.output_width) * codec_.output_components);
}

bool JpegDecoder::HoldsAllInput() {
  if (!jpeg_input_complete(&codec_)) return false;
  codec_.src->next_input_byte = nullptr;
  codec_.src->bytes_in_buffer = 0;
  return true;
}

void JpegDecoder::ReadRow(uint8_t* rgb) {
  const size_t bytes = size_t(codec_.output_width) * 3;
  if (flatFrom_ && rowsRead_ >= flatFrom_) {
    if (rgb) std::copy(flatRow_.begin(), flatRow_.end(), rgb);
  } else {
    if (!rgb) {
      passedOver_.resize(bytes);
      rgb = passedOver_.data();
    }
    JSAMPROW row = conversion_ == Conversion::None ? rgb : scratch_.data();
    Guarded(trap_, [&] { jpeg_read_scanlines(&codec_, &row, 1); });
    ConvertRow(rgb);
    NoteWhereTheFlatRowsStart();
    if (flatFrom_ && rowsRead_ + 1 == flatFrom_) flatRow_.assign(rgb, rgb + bytes);
  }
  ++rowsRead_;
}

// Once the entropy decoder has met the end of the picture (its EOI marker, or the one
// libjpeg puts where the data runs out), it decodes empty blocks, so that every later row
// comes out as the same flat colour: the last row decoded before flatFrom_. Dithered grey
// levels are not flat, and several scans mix data from all over.
void JpegDecoder::NoteWhereTheFlatRowsStart() {
  if (flatFrom_ || codec_.unread_marker != JPEG_EOI || conversion_ == Conversion::GreyLevels ||
      jpeg_has_multiple_scans(&codec_))
    return;
  flatFrom_ = codec_.output_scanline + kInfluencedImcuRows * codec_.max_v_samp_factor * DCTSIZE;
}

void JpegDecoder::ConvertRow(uint8_t* rgb) const {
  const size_t width = codec_.output_width;
  if (conversion_ == Conversion::GreyLevels) {
    const JSAMPLE* levels = codec_.colormap[0];
    for (size_t x = 0; x < width; ++x) rgb[3 * x] = rgb[3 * x + 1] = rgb[3 * x + 2] = levels[scratch_[x]];
  } else if (conversion_ == Conversion::Cmyk) {
    // Adobe's files store the inks inverted: 255 means no ink.
    const bool inverted = codec_.saw_Adobe_marker;
    for (size_t x = 0; x < width; ++x) {
      const uint8_t* ink = &scratch_[4 * x];
      const unsigned k = inverted ? ink[3] : 255 - ink[3];
      for (int c = 0; c < 3; ++c) {
        const unsigned remaining = inverted ? ink[c] : 255 - ink[c];
        rgb[3 * x + c] = static_cast<uint8_t>((remaining * k + 127) / 255);
      }
    }
  }
}

void JpegDecoder::Finish() {
  if (codec_.output_scanline < codec_.output_height) {
    jpeg_abort_decompress(&codec_);  // the flat rows were made here
    return;
  }
  Guarded(trap_, [&] { jpeg_finish_decompress(&codec_); });
}

}  // namespace ambrell
