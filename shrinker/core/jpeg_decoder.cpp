#include "jpeg_decoder.h"

#include <jerror.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "picture_error.h"

namespace ambrell {
namespace {

constexpr int kApp1 = JPEG_APP0 + 1;
constexpr size_t kReadPiece = 64 * 1024;
constexpr JOCTET kEndOfImage[] = {0xFF, JPEG_EOI};
// Encoders make a dozen scans; a file with many more costs a pass over the picture each.
constexpr int kMostScans = 500;
// Each 8-by-8 block of each component takes at least one bit in the Huffman-coded scan
// that carries its DC coefficient. In a picture of one scan, the rows after the end of the
// data cost nothing (they are flat and made without decoding them), so such a file is
// refused only when its data could describe less than a hundredth of the blocks it
// declares. A picture of several scans, or arithmetic-coded, costs a full decoding of
// every block declared, and is refused when its data falls short of one bit a block.
constexpr uint64_t kMostBlocksPerDataBitInOneScan = 100;
constexpr size_t kBytesPerBlock = DCTSIZE2 * sizeof(JCOEF);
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

JpegDecoder::ReaderInput& InputOf(j_decompress_ptr codec) {
  return *reinterpret_cast<JpegDecoder::ReaderInput*>(codec->src);
}

void StartInput(j_decompress_ptr) {}
void EndInput(j_decompress_ptr) {}

// The next piece of the data; past its end, an end-of-image marker, as libjpeg's own memory
// source gives. A read error ends the decoding and is kept for the caller.
boolean ReadPiece(j_decompress_ptr codec) {
  JpegDecoder::ReaderInput& input = InputOf(codec);
  std::optional<size_t> got;
  try {
    got = input.read(input.offset, input.buffer);
  } catch (const std::exception& error) {
    input.readError = error.what();
  }
  if (!got) ERREXIT(codec, JERR_FILE_READ);
  if (*got == 0) {
    WARNMS(codec, JWRN_JPEG_EOF);
    input.manager.next_input_byte = kEndOfImage;
    input.manager.bytes_in_buffer = sizeof kEndOfImage;
    return TRUE;
  }
  input.offset += *got;
  input.manager.next_input_byte = input.buffer.data();
  input.manager.bytes_in_buffer = *got;
  return TRUE;
}

void SkipInput(j_decompress_ptr codec, long count) {
  if (count <= 0) return;
  JpegDecoder::ReaderInput& input = InputOf(codec);
  if (size_t(count) <= input.manager.bytes_in_buffer) {
    input.manager.next_input_byte += count;
    input.manager.bytes_in_buffer -= size_t(count);
    return;
  }
  input.offset += uint64_t(count) - input.manager.bytes_in_buffer;
  input.manager.bytes_in_buffer = 0;
}

void CountScans(j_common_ptr common) {
  const auto codec = reinterpret_cast<j_decompress_ptr>(common);
  if (codec->input_scan_number <= kMostScans) return;
  reinterpret_cast<JpegDecoder::ScanCounter*>(common->progress)->tooMany = true;
  ERREXIT(common, JERR_NOTIMPL);
}

size_t RoundUp(size_t value, size_t multiple) { return (value + multiple - 1) / multiple * multiple; }

// A share as a percentage with two significant digits: "0.0056 %", "0.35 %", "12 %".
std::string Percent(double share) {
  const double percent = share * 100;
  const int decimals = std::max(0, 1 - int(std::floor(std::log10(percent))));
  char text[32];
  std::snprintf(text, sizeof text, "%.*f %%", decimals, percent);
  return text;
}

}  // namespace

JpegDecoder::JpegDecoder(std::span<const uint8_t> data) : dataSize_(data.size()) {
  codec_.err = &trap_.manager;
  try {
    Guarded(trap_, [&] { jpeg_create_decompress(&codec_); });
    Guarded(trap_, [&] { jpeg_mem_src(&codec_, data.data(), static_cast<unsigned long>(data.size())); });
  } catch (...) {
    jpeg_destroy_decompress(&codec_);
    throw;
  }
}

JpegDecoder::JpegDecoder(Reader read, uint64_t size) : dataSize_(size) {
  codec_.err = &trap_.manager;
  try {
    Guarded(trap_, [&] { jpeg_create_decompress(&codec_); });
  } catch (...) {
    jpeg_destroy_decompress(&codec_);
    throw;
  }
  input_.read = std::move(read);
  input_.buffer.resize(kReadPiece);
  input_.manager.init_source = StartInput;
  input_.manager.fill_input_buffer = ReadPiece;
  input_.manager.skip_input_data = SkipInput;
  input_.manager.resync_to_restart = jpeg_resync_to_restart;
  input_.manager.term_source = EndInput;
  codec_.src = &input_.manager;
}

JpegDecoder::~JpegDecoder() { jpeg_destroy_decompress(&codec_); }

// One libjpeg call. A failure the decoder itself caused (reading the file, too many
// scans, not enough memory) is reported as such rather than by libjpeg's number.
template <class Call>
auto JpegDecoder::Run(Call&& call) -> decltype(call()) {
  try {
    return Guarded(trap_, call);
  } catch (const JpegError& error) {
    if (input_.readError) throw std::runtime_error(*input_.readError);
    if (scans_.tooMany) throw DamagedPicture("It has more than " + std::to_string(kMostScans) + " scans");
    if (error.code() == JERR_OUT_OF_MEMORY || error.code() == JERR_NO_BACKING_STORE)
      throw NotEnoughMemory(std::max(WholeImageBytes(), size_t(codec_.mem->max_memory_to_use) + 1),
                            size_t(codec_.mem->max_memory_to_use));
    throw;
  }
}

void JpegDecoder::ReadHeader() {
  scans_.manager.progress_monitor = CountScans;
  codec_.progress = &scans_.manager;
  Run([&] {
    jpeg_save_markers(&codec_, kApp1, 0xFFFF);
    jpeg_read_header(&codec_, TRUE);
  });
  orientation_ = FindOrientation(codec_);
  RefuseWhatTheDataCannotHold();
}

void JpegDecoder::RefuseWhatTheDataCannotHold() const {
  uint64_t blocks = 0;
  for (int c = 0; c < codec_.num_components; ++c)
    blocks += uint64_t(codec_.comp_info[c].width_in_blocks) * codec_.comp_info[c].height_in_blocks;
  const uint64_t bits = dataSize_ * 8;
  const bool everyBlockCosts = codec_.arith_code || jpeg_has_multiple_scans(const_cast<j_decompress_ptr>(&codec_));
  if (blocks <= bits * (everyBlockCosts ? 1 : kMostBlocksPerDataBitInOneScan)) return;
  throw DamagedPicture("It declares " + std::to_string(codec_.image_width) + "×" + std::to_string(codec_.image_height) +
                       " pixels but holds data for at most " + Percent(double(bits) / double(blocks)) + " of them");
}

PictureSize JpegDecoder::storedSize() const {
  return {static_cast<int32_t>(codec_.image_width), static_cast<int32_t>(codec_.image_height)};
}

size_t JpegDecoder::WholeImageBytes() const {
  if (!jpeg_has_multiple_scans(const_cast<j_decompress_ptr>(&codec_))) return 0;
  size_t blocks = 0;
  for (int c = 0; c < codec_.num_components; ++c) {
    const jpeg_component_info& component = codec_.comp_info[c];
    blocks += RoundUp(component.width_in_blocks, component.h_samp_factor) *
              RoundUp(component.height_in_blocks, component.v_samp_factor);
  }
  return blocks * kBytesPerBlock;
}

uint64_t JpegDecoder::ScanDataOffset() const {
  return (input_.read ? input_.offset : dataSize_) - codec_.src->bytes_in_buffer;
}

void JpegDecoder::Start(size_t mostMemory) {
  codec_.dct_method = JDCT_FLOAT;
  codec_.do_fancy_upsampling = TRUE;
  codec_.do_block_smoothing = TRUE;
  codec_.scale_num = codec_.scale_denom = 1;
  switch (codec_.jpeg_color_space) {
    case JCS_GRAYSCALE:
      codec_.out_color_space = JCS_GRAYSCALE;
      conversion_ = Conversion::None;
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
  codec_.mem->max_memory_to_use = long(std::min<size_t>(mostMemory, LONG_MAX));
  Run([&] { jpeg_start_decompress(&codec_); });
  if (conversion_ == Conversion::Cmyk) scratch_.resize(size_t(codec_.output_width) * codec_.output_components);
}

bool JpegDecoder::HoldsAllInput() {
  if (!jpeg_input_complete(&codec_)) return false;
  codec_.src->next_input_byte = nullptr;
  codec_.src->bytes_in_buffer = 0;
  return true;
}

void JpegDecoder::ReadRow(uint8_t* samples) {
  const size_t bytes = size_t(codec_.output_width) * bytesPerPixel();
  if (!samples) {
    passedOver_.resize(bytes);
    samples = passedOver_.data();
  }
  if (flatFrom_ && rowsRead_ >= flatFrom_)
    std::copy(flatRow_.begin(), flatRow_.end(), samples);
  else
    DecodeRow(samples);
  ++rowsRead_;
}

void JpegDecoder::DecodeRow(uint8_t* samples) {
  JSAMPROW row = conversion_ == Conversion::None ? samples : scratch_.data();
  Run([&] { jpeg_read_scanlines(&codec_, &row, 1); });
  ConvertRow(samples);
  NoteWhereTheFlatRowsStart();
  if (flatFrom_ && rowsRead_ + 1 == flatFrom_)
    flatRow_.assign(samples, samples + size_t(codec_.output_width) * bytesPerPixel());
}

// Once the entropy decoder has met a marker that ends its data for good (the end of the
// picture, the one libjpeg puts where the data runs out, or any marker other than a
// restart marker it still expects), it decodes empty blocks, so that every later row comes
// out as the same flat row. Several scans mix data from all over, and an arithmetic
// decoder goes on decoding after a marker as if zeros followed.
void JpegDecoder::NoteWhereTheFlatRowsStart() {
  const int marker = codec_.unread_marker;
  if (flatFrom_ || marker == 0 || codec_.arith_code || jpeg_has_multiple_scans(&codec_)) return;
  if (codec_.restart_interval && marker >= JPEG_RST0 && marker <= JPEG_RST0 + 7) return;
  flatFrom_ = codec_.output_scanline + kInfluencedImcuRows * codec_.max_v_samp_factor * DCTSIZE;
}

void JpegDecoder::ConvertRow(uint8_t* rgb) const {
  if (conversion_ != Conversion::Cmyk) return;
  // Adobe's files store the inks inverted: 255 means no ink.
  const size_t width = codec_.output_width;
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

void JpegDecoder::Finish() {
  if (codec_.output_scanline < codec_.output_height) {
    jpeg_abort_decompress(&codec_);  // the flat rows were made here
    return;
  }
  Run([&] { jpeg_finish_decompress(&codec_); });
}

}  // namespace ambrell
