/*
 * Makes JPEG pictures in memory with libjpeg, filled with a smooth colour pattern whose expected
 * pixels tests can recompute. Compressor owns one compression object and its memory destination,
 * freeing both when it goes. Other helpers alter a picture's frame header, list its segments
 * before the scan, move bytes to and from files, and give each test a temporary folder removed
 * afterwards.
 */
#include "test_pictures.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace testing_support {

// Red ramps with x, green with y, and blue falls with x+y. For 64x48, pixel (63, 47) is 255, 255,
// 0. max(1, ...) keeps a one-pixel side from dividing by zero.
void PatternPixel(const PictureRecipe& wanted, int x, int y, uint8_t* rgb) {
  rgb[0] = static_cast<uint8_t>(x * 255 / std::max(1, wanted.width - 1));
  rgb[1] = static_cast<uint8_t>(y * 255 / std::max(1, wanted.height - 1));
  rgb[2] = static_cast<uint8_t>(255 - (x + y) * 255 / std::max(1, wanted.width + wanted.height - 2));
}

namespace {

struct Compressor {
  jpeg_compress_struct codec{};
  jpeg_error_mgr errors{};
  unsigned char* buffer = nullptr;
  unsigned long size = 0;

  // The error manager is set before creation. The size, components and colour space are set before
  // jpeg_set_defaults, which chooses its defaults from the input colour space. Quality 95 is
  // forced to baseline tables.
  Compressor(int width, int height, int components, J_COLOR_SPACE space) {
    codec.err = jpeg_std_error(&errors);
    jpeg_create_compress(&codec);
    jpeg_mem_dest(&codec, &buffer, &size);
    codec.image_width = JDIMENSION(width);
    codec.image_height = JDIMENSION(height);
    codec.input_components = components;
    codec.in_color_space = space;
    jpeg_set_defaults(&codec);
    jpeg_set_quality(&codec, 95, TRUE);
  }
  // The memory destination's buffer is allocated by libjpeg with malloc and is released here with
  // free.
  ~Compressor() {
    jpeg_destroy_compress(&codec);
    free(buffer);
  }
  // Call once, after every scanline is written; it flushes the stream and copies the buffer out.
  std::vector<uint8_t> Finish() {
    jpeg_finish_compress(&codec);
    return {buffer, buffer + size};
  }
};

std::vector<uint8_t> ExifWithOrientation(int orientation) {
  // "Exif\0\0", little-endian TIFF header, one IFD entry: Orientation, SHORT, 1, value.
  return {
      'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0, uint8_t(orientation),
      0,   0,   0,   0,   0, 0, 0};
}

}  // namespace

std::vector<uint8_t> MakeJpeg(const PictureRecipe& wanted) {
  // YCCK input is handed to libjpeg as CMYK; jpeg_set_colorspace then makes it code as YCCK.
  const bool inks = wanted.space == JCS_CMYK || wanted.space == JCS_YCCK;
  const int components = wanted.space == JCS_GRAYSCALE ? 1 : inks ? 4 : 3;
  Compressor c(wanted.width, wanted.height, components, inks ? JCS_CMYK : wanted.space);
  if (wanted.space == JCS_YCCK) jpeg_set_colorspace(&c.codec, JCS_YCCK);
  if (wanted.progressive) jpeg_simple_progression(&c.codec);
  c.codec.restart_in_rows = wanted.restartRows;
  c.codec.restart_interval = unsigned(wanted.restartMcus);
  // Luminance sampling is set after jpeg_set_colorspace, which resets the components' sampling.
  // Grayscale keeps its single 1 by 1 component.
  if (components >= 3) {
    c.codec.comp_info[0].h_samp_factor = wanted.lumaH;
    c.codec.comp_info[0].v_samp_factor = wanted.lumaV;
  }
  jpeg_start_compress(&c.codec, TRUE);
  // Markers go after jpeg_start_compress and before the first scanline, as libjpeg requires.
  if (wanted.exifOrientation) {
    const std::vector<uint8_t> exif = ExifWithOrientation(wanted.exifOrientation);
    jpeg_write_marker(&c.codec, JPEG_APP0 + 1, exif.data(), unsigned(exif.size()));
  }
  if (wanted.withComment) {
    static const char kComment[] = "made by the tests";
    // The size leaves out the terminating null.
    jpeg_write_marker(&c.codec, JPEG_COM, reinterpret_cast<const JOCTET*>(kComment), sizeof kComment - 1);
  }
  std::vector<uint8_t> row(size_t(wanted.width) * components);
  while (c.codec.next_scanline < c.codec.image_height) {
    const int y = int(c.codec.next_scanline);
    for (int x = 0; x < wanted.width; ++x) {
      uint8_t rgb[3];
      PatternPixel(wanted, x, y, rgb);
      // Grayscale stores the green (y) ramp. Four components store the RGB values as the first
      // three bytes and 255 as the fourth.
      if (components == 1)
        row[x] = rgb[1];
      else if (components == 3)
        std::copy(rgb, rgb + 3, &row[3 * x]);
      else {
        std::copy(rgb, rgb + 3, &row[4 * x]);
        row[4 * x + 3] = 255;
      }
    }
    JSAMPROW pointer = row.data();
    jpeg_write_scanlines(&c.codec, &pointer, 1);
  }
  return c.Finish();
}

// The row is filled once and written for every line, since the colour is flat.
std::vector<uint8_t> MakeFlatCmykJpeg(int width, int height, const uint8_t invertedInks[4]) {
  Compressor c(width, height, 4, JCS_CMYK);
  jpeg_start_compress(&c.codec, TRUE);
  std::vector<uint8_t> row(size_t(width) * 4);
  for (int x = 0; x < width; ++x) std::copy(invertedInks, invertedInks + 4, &row[4 * x]);
  while (c.codec.next_scanline < c.codec.image_height) {
    JSAMPROW pointer = row.data();
    jpeg_write_scanlines(&c.codec, &pointer, 1);
  }
  return c.Finish();
}

// Finds the first start-of-frame marker, which is 0xC0 to 0xCF minus DHT (C4), JPG (C8) and DAC
// (CC). It writes the height and then the width, big-endian, after the two length bytes and the
// precision byte. Height 300 becomes 0x01 0x2C. Only the first frame header changes; without one,
// the bytes come back as given. The bound i + 8 < size keeps every byte read or written inside the
// vector.
std::vector<uint8_t> ClaimingSize(std::vector<uint8_t> jpeg, int width, int height) {
  for (size_t i = 0; i + 8 < jpeg.size(); ++i) {
    const uint8_t marker = jpeg[i + 1];
    if (jpeg[i] == 0xFF && marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      jpeg[i + 5] = uint8_t(height >> 8), jpeg[i + 6] = uint8_t(height);
      jpeg[i + 7] = uint8_t(width >> 8), jpeg[i + 8] = uint8_t(width);
      break;
    }
  }
  return jpeg;
}

// Throws if the file cannot be opened.
std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream state is checked after the write, so both open and write failures throw.
void WriteBytes(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// CORPUS_DIR is a compile-time definition.
std::filesystem::path CorpusFile(const std::string& name) { return std::filesystem::path(CORPUS_DIR) / name; }

// Each segment's length counts its own two length bytes, so the payload runs from at+4 to
// at+2+length. The walk stops after SOS (0xDA), whose payload is only its header, or at a byte
// that is not 0xFF, or when fewer than four bytes remain.
std::vector<Segment> SegmentsBeforeScan(std::span<const uint8_t> jpeg) {
  std::vector<Segment> segments;
  size_t at = 2;  // after SOI
  while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF) {
    const uint8_t marker = jpeg[at + 1];
    const size_t length = size_t(jpeg[at + 2]) << 8 | jpeg[at + 3];
    segments.push_back({marker, {jpeg.begin() + at + 4, jpeg.begin() + at + 2 + length}});
    if (marker == 0xDA) break;
    at += 2 + length;
  }
  return segments;
}

// mkdtemp replaces the X's in place and creates the folder with a unique name.
TemporaryFolder::TemporaryFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "ambrell-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

// Errors are ignored so that the destructor never throws.
TemporaryFolder::~TemporaryFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> TemporaryFolder::Names() const {
  std::vector<std::string> names;
  // Lists only the top level and sorts the names so that tests can compare them.
  for (const auto& entry : std::filesystem::directory_iterator(path_)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace testing_support
