#include "jpeg_encoder.h"

#include <jerror.h>

#include <algorithm>
#include <new>

namespace ambrell {
namespace {

constexpr int kQuality = 100;
constexpr size_t kChunk = 256 * 1024;
constexpr size_t kMostReserved = 64 << 20;

JpegEncoder::Destination& DestinationOf(j_compress_ptr codec) {
  return *reinterpret_cast<JpegEncoder::Destination*>(codec->dest);
}

// The buffer grows a chunk at a time inside room reserved up front, so that the bytes are
// neither copied nor touched before libjpeg writes them.
bool TryGrow(std::vector<uint8_t>& bytes) noexcept {
  try {
    bytes.resize(bytes.size() + kChunk);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

void StartBuffer(j_compress_ptr codec) {
  auto& destination = DestinationOf(codec);
  destination.bytes.clear();
  if (!TryGrow(destination.bytes)) ERREXIT1(codec, JERR_OUT_OF_MEMORY, 0);
  destination.manager.next_output_byte = destination.bytes.data();
  destination.manager.free_in_buffer = destination.bytes.size();
}

// Hands the filled part of the buffer to the file; a failed write ends the encoding, and
// the file keeps the reason.
void Drain(j_compress_ptr codec, size_t filled) {
  auto& destination = DestinationOf(codec);
  if (!destination.file->Write({destination.bytes.data(), filled})) ERREXIT(codec, JERR_FILE_WRITE);
  destination.manager.next_output_byte = destination.bytes.data();
  destination.manager.free_in_buffer = destination.bytes.size();
}

boolean GrowBuffer(j_compress_ptr codec) {
  auto& destination = DestinationOf(codec);
  const size_t used = destination.bytes.size();
  if (destination.file) {
    Drain(codec, used);
    return TRUE;
  }
  if (!TryGrow(destination.bytes)) ERREXIT1(codec, JERR_OUT_OF_MEMORY, 0);
  destination.manager.next_output_byte = destination.bytes.data() + used;
  destination.manager.free_in_buffer = destination.bytes.size() - used;
  return TRUE;
}

void TrimBuffer(j_compress_ptr codec) {
  auto& destination = DestinationOf(codec);
  const size_t used = destination.bytes.size() - destination.manager.free_in_buffer;
  if (destination.file) {
    Drain(codec, used);
    destination.bytes.clear();
  } else {
    destination.bytes.resize(used);
  }
}

}  // namespace

JpegEncoder::JpegEncoder(PictureSize size, OutputFile* file) {
  codec_.err = &trap_.manager;
  try {
    Guarded(trap_, [&] { jpeg_create_compress(&codec_); });
    destination_.manager.init_destination = StartBuffer;
    destination_.manager.empty_output_buffer = GrowBuffer;
    destination_.manager.term_destination = TrimBuffer;
    codec_.dest = &destination_.manager;
    destination_.file = file;
    // At quality 100 a picture rarely takes more than its 4:2:0 samples, 1.5 bytes a pixel;
    // beyond the cap the buffer grows as it fills.
    if (!file) destination_.bytes.reserve(std::min(size_t(size.width) * size.height * 3 / 2, kMostReserved) + kChunk);
    codec_.image_width = static_cast<JDIMENSION>(size.width);
    codec_.image_height = static_cast<JDIMENSION>(size.height);
    codec_.input_components = 3;
    codec_.in_color_space = JCS_RGB;
    Guarded(trap_, [&] {
      jpeg_set_defaults(&codec_);
      jpeg_set_quality(&codec_, kQuality, TRUE);
      codec_.dct_method = JDCT_FLOAT;
      jpeg_start_compress(&codec_, TRUE);
    });
  } catch (...) {
    jpeg_destroy_compress(&codec_);
    throw;
  }
}

JpegEncoder::~JpegEncoder() { jpeg_destroy_compress(&codec_); }

// One libjpeg call; when it failed because the file could not be written, the file's
// error is what the caller gets.
template <class Call>
void JpegEncoder::Run(Call&& call) {
  try {
    Guarded(trap_, call);
  } catch (const JpegError&) {
    if (destination_.file && destination_.file->WriteError()) destination_.file->Fail(destination_.file->WriteError());
    throw;
  }
}

void JpegEncoder::WriteRow(const uint8_t* rgb) {
  JSAMPROW row = const_cast<uint8_t*>(rgb);
  Run([&] { jpeg_write_scanlines(&codec_, &row, 1); });
}

std::vector<uint8_t> JpegEncoder::Finish() {
  Run([&] { jpeg_finish_compress(&codec_); });
  return std::move(destination_.bytes);
}

}  // namespace ambrell
