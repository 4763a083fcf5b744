#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

// After <cstdio>: libjpeg's header uses FILE.
#include <jpeglib.h>

namespace testing_support {

struct PictureRecipe {
  int width = 64;
  int height = 48;
  J_COLOR_SPACE space = JCS_RGB;  // JCS_RGB, JCS_GRAYSCALE, JCS_CMYK or JCS_YCCK (CMYK coded as YCCK)
  int exifOrientation = 0;        // 0: no EXIF segment
  bool withComment = false;
  bool progressive = false;
  int restartRows = 0;       // a restart marker every so many MCU rows
  int restartMcus = 0;       // or every so many MCUs
  int lumaH = 2, lumaV = 2;  // the luminance's sampling: 2 by 2 is 4:2:0, 2 by 1 4:2:2, 1 by 1 4:4:4
};

// The colour of pixel (x, y) in the made pictures: smooth ramps, so that lossy coding
// keeps them close.
void PatternPixel(const PictureRecipe& wanted, int x, int y, uint8_t* rgb);

std::vector<uint8_t> MakeJpeg(const PictureRecipe& wanted);
// A CMYK picture of one colour, stored as Adobe's inverted inks.
std::vector<uint8_t> MakeFlatCmykJpeg(int width, int height, const uint8_t invertedInks[4]);

// The picture with its frame header claiming another size.
std::vector<uint8_t> ClaimingSize(std::vector<uint8_t> jpeg, int width, int height);

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, std::span<const uint8_t> bytes);
std::filesystem::path CorpusFile(const std::string& name);

// The marker segments of a JPEG stream up to its first scan.
struct Segment {
  uint8_t marker;
  std::vector<uint8_t> payload;
};
std::vector<Segment> SegmentsBeforeScan(std::span<const uint8_t> jpeg);

// A folder of its own for one test, removed afterwards.
class TemporaryFolder {
 public:
  TemporaryFolder();
  ~TemporaryFolder();
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
  std::vector<std::string> Names() const;

 private:
  std::filesystem::path path_;
};

}  // namespace testing_support
