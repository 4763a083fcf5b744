/*
 * Tests single-picture shrinking at three levels: ShrinkJpeg from bytes to optional bytes,
 * DecodeUpright honouring EXIF orientation, and ShrinkPicture from paths to a written file and one
 * log line. Output must equal, byte for byte, a slow reference that decodes the whole picture,
 * point-samples it with StretchPointSampled and encodes again. Other cases cover markers written,
 * colour conversion, libjpeg error numbers, truncation, file-system failures and decoding within a
 * small MemoryBudget.
 */
#include "shrink_picture.h"

#include <gtest/gtest.h>
#include <jerror.h>

#include "jpeg_encoder.h"
#include "jpeg_error.h"
#include "recording_log.h"
#include "test_pictures.h"

namespace ambrell {
namespace {

using testing_support::CorpusFile;
using testing_support::MakeJpeg;
using testing_support::PictureRecipe;
using testing_support::ReadBytes;
using testing_support::SegmentsBeforeScan;
using testing_support::TemporaryFolder;
using testing_support::WriteBytes;

// The fields read as mode, percent, target height, target width, so {Exact, 0, 77, 33} below gives
// 33 by 77. kWhole keeps the size but still re-encodes.
const ShrinkSettings kHalf{ShrinkMode::Percent, 50, 0, 0};
const ShrinkSettings kWhole{ShrinkMode::Percent, 100, 0, 0};

PictureSize SizeOf(std::span<const uint8_t> jpeg) { return DecodeUpright(jpeg).size(); }

// Returns the thrown JpegError's message number, or 0 whenever ShrinkJpeg returns, with or without
// a picture.
int JpegErrorCode(const std::vector<uint8_t>& bytes) {
  try {
    ShrinkJpeg(bytes, kHalf);
  } catch (const JpegError& error) {
    return error.code();
  }
  return 0;
}

// Mean absolute difference per channel byte; b must hold at least as many bytes as a, which
// callers assert first via equal sizes.
double MeanDifference(const Bitmap24& a, const Bitmap24& b) {
  double sum = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) sum += std::abs(int(a.pixels[i]) - int(b.pixels[i]));
  return sum / double(a.pixels.size());
}

// The streaming pipeline gives exactly what decoding the whole picture, stretching it and
// encoding the result gives.
std::vector<uint8_t> ShrinkTheLongWay(std::span<const uint8_t> source, PictureSize target) {
  const Bitmap24 stretched = StretchPointSampled(DecodeUpright(source), target);
  JpegEncoder encoder(target);
  for (int32_t y = 0; y < target.height; ++y) encoder.WriteRow(stretched.Row(y));
  return encoder.Finish();
}

TEST(ShrinkJpeg, MatchesDecodingStretchingAndEncodingTheWholePicture) {
  const struct {
    const char* name;
    std::vector<uint8_t> source;
    ShrinkSettings settings;
    PictureSize target;
  } cases[] = {
      {"corpus baseline", ReadBytes(CorpusFile("testorig.jpg")), kHalf, {114, 74}},
      {"arithmetic coding", ReadBytes(CorpusFile("testimgari.jpg")), {ShrinkMode::ByWidth, 0, 0, 100}, {100, 66}},
      {"orientation 6",
       ReadBytes(CorpusFile("exif-Landscape_6.jpg")),
       {ShrinkMode::BoundByRatio, 0, 90, 120},
       {120, 80}},
      {"orientation 5", ReadBytes(CorpusFile("exif-Portrait_5.jpg")), {ShrinkMode::Exact, 0, 77, 33}, {33, 77}},
      {"greyscale", MakeJpeg({.width = 90, .height = 70, .space = JCS_GRAYSCALE}), kHalf, {45, 35}},
      {"progressive", MakeJpeg({.width = 90, .height = 70, .progressive = true}), kWhole, {90, 70}},
      {"one row", MakeJpeg({.width = 90, .height = 2}), kHalf, {45, 1}},
  };
  // Worked targets: testorig.jpg is 227 by 149, so half gives 114 by 74. The turned landscape
  // bounded by 120 wide and 90 high keeps its 3:2 shape as 120 by 80.
  for (const auto& c : cases) {
    const std::optional<std::vector<uint8_t>> shrunk = ShrinkJpeg(c.source, c.settings);
    ASSERT_TRUE(shrunk) << c.name;
    EXPECT_EQ(SizeOf(*shrunk), c.target) << c.name;
    EXPECT_EQ(*shrunk, ShrinkTheLongWay(c.source, c.target)) << c.name;
  }
}

TEST(ShrinkJpeg, WritesABaselineJfifPictureWithoutTheSourcesMarkers) {
  const auto source = MakeJpeg({.width = 80, .height = 60, .exifOrientation = 1, .withComment = true});
  const std::vector<uint8_t> shrunk = *ShrinkJpeg(source, kWhole);
  bool sawJfif = false, sawFrame = false;
  int quantTables = 0;
  // Any EXIF APP1 or comment carried over from the source would land in the default branch and
  // fail.
  for (const auto& segment : SegmentsBeforeScan(shrunk)) {
    const auto& p = segment.payload;
    switch (segment.marker) {
      case 0xE0:
        ASSERT_GE(p.size(), 12u);
        EXPECT_EQ(std::string(p.begin(), p.begin() + 5), std::string("JFIF\0", 5));
        EXPECT_EQ(p[5], 1);  // version 1.01
        EXPECT_EQ(p[6], 1);
        EXPECT_EQ(p[7], 0);  // no density unit
        EXPECT_EQ(p[8] << 8 | p[9], 1);
        EXPECT_EQ(p[10] << 8 | p[11], 1);
        sawJfif = true;
        break;
      case 0xC0: {
        sawFrame = true;
        EXPECT_EQ(p[0], 8);
        // After precision, height, width and count, each component takes three bytes with sampling
        // factors in the middle one, hence bytes 7, 10 and 13.
        EXPECT_EQ(p[1] << 8 | p[2], 60);
        EXPECT_EQ(p[3] << 8 | p[4], 80);
        ASSERT_EQ(p[5], 3);
        EXPECT_EQ(p[7], 0x22);  // luminance 2 by 2
        EXPECT_EQ(p[10], 0x11);
        EXPECT_EQ(p[13], 0x11);
        break;
      }
      case 0xDB:
        // A DQT segment can hold several 65-byte tables: one precision-and-id byte plus 64
        // entries, all expected to be 1.
        for (size_t at = 0; at < p.size(); at += 65, ++quantTables) {
          EXPECT_EQ(p[at] >> 4, 0);  // 8-bit entries
          for (size_t i = 1; i <= 64; ++i) EXPECT_EQ(p[at + i], 1);
        }
        break;
      case 0xDA:
      case 0xC4:
        break;
      default:
        ADD_FAILURE() << "unexpected marker " << std::hex << int(segment.marker);
    }
  }
  EXPECT_TRUE(sawJfif);
  EXPECT_TRUE(sawFrame);
  EXPECT_EQ(quantTables, 2);
}

TEST(ShrinkJpeg, GreyAndCmykSourcesBecomeColourPictures) {
  const auto grey = DecodeUpright(*ShrinkJpeg(MakeJpeg({.space = JCS_GRAYSCALE}), kWhole));
  int spread = 0;
  for (size_t i = 0; i < grey.pixels.size(); i += 3)
    spread = std::max(
        {spread, std::abs(grey.pixels[i] - grey.pixels[i + 1]), std::abs(grey.pixels[i] - grey.pixels[i + 2])});
  EXPECT_LE(spread, 2);
  // The fourth segment before the scan is read as the frame header; its byte 5, the component
  // count, must be 3 for a grey source.
  EXPECT_EQ(SegmentsBeforeScan(*ShrinkJpeg(MakeJpeg({.space = JCS_GRAYSCALE}), kWhole))[3].payload[5], 3);

  const uint8_t redInAdobeInks[4] = {255, 0, 0, 255};
  const Bitmap24 red = DecodeUpright(testing_support::MakeFlatCmykJpeg(32, 32, redInAdobeInks));
  // Byte 48 of row 16 is the red of pixel 16, mid-picture; green and blue follow it.
  EXPECT_GE(red.Row(16)[48], 245);
  EXPECT_LE(red.Row(16)[49], 10);
  EXPECT_LE(red.Row(16)[50], 10);
}

TEST(DecodeUpright, HonoursEveryExifOrientation) {
  const Bitmap24 landscape = DecodeUpright(ReadBytes(CorpusFile("exif-Landscape_1.jpg")));
  const Bitmap24 portrait = DecodeUpright(ReadBytes(CorpusFile("exif-Portrait_1.jpg")));
  ASSERT_EQ(landscape.size(), (PictureSize{1800, 1200}));
  for (const char* name : {"exif-Landscape_3.jpg", "exif-Landscape_6.jpg", "exif-Landscape_8.jpg",
                           "exif-Portrait_5.jpg", "exif-Portrait_6.jpg"}) {
    const Bitmap24 turned = DecodeUpright(ReadBytes(CorpusFile(name)));
    const Bitmap24& upright = std::string(name).find("Landscape") != std::string::npos ? landscape : portrait;
    ASSERT_EQ(turned.size(), upright.size()) << name;
    // The turned pictures are separate files, so a mean difference under 8 per byte is accepted
    // instead of equality.
    EXPECT_LT(MeanDifference(turned, upright), 8.0) << name;
  }
}

TEST(ShrinkJpeg, ReportsLibjpegsMessageNumbers) {
  std::vector<uint8_t> tooWide = MakeJpeg({.width = 16, .height = 16});
  std::vector<uint8_t> lossless = tooWide;
  // Bytes 7 and 8 after the first FF C0 hold the width. lossless was copied before this patch, so
  // its only change is the C3 marker.
  for (size_t i = 0; i + 8 < tooWide.size(); ++i)
    if (tooWide[i] == 0xFF && tooWide[i + 1] == 0xC0) {
      tooWide[i + 7] = 0xFF, tooWide[i + 8] = 0xFF;  // width 65535
      lossless[i + 1] = 0xC3;
      break;
    }
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    int code;
  } cases[] = {
      {"not a JPEG", {'G', 'I', 'F', '8', '9', 'a', 0, 0}, JERR_NO_SOI},
      {"no picture", {0xFF, 0xD8, 0xFF, 0xD9}, JERR_NO_IMAGE},
      {"side above 65500", tooWide, JERR_IMAGE_TOO_BIG},
      {"12-bit samples", ReadBytes(CorpusFile("monkey12.jpg")), JERR_BAD_PRECISION},
      {"lossless process", lossless, JERR_SOF_UNSUPPORTED},
  };
  for (const auto& c : cases) EXPECT_EQ(JpegErrorCode(c.bytes), c.code) << c.name;
  try {
    ShrinkJpeg(cases[0].bytes, kHalf);
  } catch (const JpegError& error) {
    EXPECT_STREQ(error.what(), "JPEG error #53");
  }
}

TEST(ShrinkJpeg, TruncatedPictureDecodesWithTheRestMidGrey) {
  std::vector<uint8_t> bytes = ReadBytes(CorpusFile("testorig.jpg"));
  bytes.resize(bytes.size() / 3);
  // A third of testorig.jpg still decodes at 227 by 149 without throwing. Row 145 at column 200
  // lies in the lost part and must sit within 2 of grey 128 in every channel.
  const Bitmap24 picture = DecodeUpright(*ShrinkJpeg(bytes, kWhole));
  ASSERT_EQ(picture.size(), (PictureSize{227, 149}));
  const uint8_t* bottom = picture.Row(145) + 3 * 200;
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(bottom[c], 128, 2);
}

class ShrinkPictureTest : public ::testing::Test {
 protected:
  std::string Place(const std::string& name, std::span<const uint8_t> bytes) {
    WriteBytes(folder / name, bytes);
    return (folder / name).string();
  }
  TemporaryFolder folder;
  RecordingLog log;
};

TEST_F(ShrinkPictureTest, WritesTheCopyAndLogsItsPath) {
  const std::string source = Place("a.jpg", MakeJpeg({.width = 100, .height = 80}));
  const std::string output = (folder / "a_s.jpg").string();
  ShrinkPicture(source, output, kHalf, log);
  EXPECT_EQ(log.lines, std::vector<std::string>{"缩略图生成：" + output});
  EXPECT_EQ(SizeOf(ReadBytes(output)), (PictureSize{50, 40}));
  // Only the source and the copy remain, so writing leaves no temporary file.
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"a.jpg", "a_s.jpg"}));
}

TEST_F(ShrinkPictureTest, RefusalLeavesTheEarlierOutputAlone) {
  const std::string source = Place("small.jpg", MakeJpeg({.width = 100, .height = 80}));
  const std::string empty = Place("empty.jpg", {});
  const std::string output = Place("out.jpg", std::vector<uint8_t>{1, 2, 3});
  // A target height of 80 equals the source's and is refused like an enlargement. An empty file
  // gets the same line instead of an exception, and out.jpg stays untouched.
  ShrinkPicture(source, output, {ShrinkMode::ByHeight, 0, 80, 0}, log);
  ShrinkPicture(empty, output, kHalf, log);
  EXPECT_EQ(log.lines,
            (std::vector<std::string>{"缩略图失败：" + source + "只能缩小！", "缩略图失败：" + empty + "只能缩小！"}));
  EXPECT_EQ(ReadBytes(output), (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(ShrinkPictureTest, OverwritesTheSourceAndKeepsItsPermissions) {
  const std::string source = Place("self.jpg", MakeJpeg({.width = 100, .height = 80}));
  std::filesystem::permissions(source, std::filesystem::perms(0640));
  // Writing onto the source replaces it, keeps mode 0640 and leaves no second name.
  ShrinkPicture(source, source, kHalf, log);
  EXPECT_EQ(SizeOf(ReadBytes(source)), (PictureSize{50, 40}));
  EXPECT_EQ(std::filesystem::status(source).permissions(), std::filesystem::perms(0640));
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"self.jpg"});
}

TEST_F(ShrinkPictureTest, WritesThroughASymbolicLink) {
  const std::string source = Place("a.jpg", MakeJpeg({.width = 100, .height = 80}));
  std::filesystem::create_directory(folder / "real");
  const std::string target = Place("real/b.jpg", std::vector<uint8_t>{9});
  // The link target is relative to the link's folder. Writing through it must replace real/b.jpg
  // and keep link.jpg a link.
  std::filesystem::create_symlink("real/b.jpg", folder / "link.jpg");
  ShrinkPicture(source, (folder / "link.jpg").string(), kHalf, log);
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "link.jpg"));
  EXPECT_EQ(SizeOf(ReadBytes(target)), (PictureSize{50, 40}));
}

TEST_F(ShrinkPictureTest, TurnedPicturesBeyondTheBudgetAreDecodedInBandsWithTheSameResult) {
  const struct {
    const char* name;
    std::vector<uint8_t> picture;
    size_t budget;
  } cases[] = {
      {"quarter turn", MakeJpeg({.width = 640, .height = 480, .exifOrientation = 6}), 100'000},
      {"half turn", MakeJpeg({.width = 640, .height = 480, .exifOrientation = 3}), 250'000},
      {"progressive, quarter turn", MakeJpeg({.width = 300, .height = 200, .exifOrientation = 8, .progressive = true}),
       200'000},
  };
  for (const auto& c : cases) {
    const std::string source = Place("turned.jpg", c.picture);
    MemoryBudget budget(c.budget);
    // Decoded whole, a 640 by 480 picture takes 921,600 bytes at three bytes a pixel. The file
    // that ShrinkFile and CommitShrunk produce within the budget must match ShrinkJpeg's bytes.
    std::optional<OutputFile> shrunk = ShrinkFile(source, kWhole, (folder / "out.jpg").string(), budget);
    CommitShrunk({source, (folder / "out.jpg").string()}, shrunk, log);
    EXPECT_EQ(ReadBytes(folder / "out.jpg"), *ShrinkJpeg(c.picture, kWhole)) << c.name;
  }
}

TEST_F(ShrinkPictureTest, FailuresNameThePathAndTheSystemsReason) {
  const std::vector<uint8_t> picture = MakeJpeg({.width = 100, .height = 80});
  const std::string source = Place("a.jpg", picture);
  std::filesystem::create_directory(folder / "taken.jpg");
  const std::string corrupt = Place("corrupt.jpg", std::vector<uint8_t>{'n', 'o', 't', 'j', 'p', 'g'});
  const std::string missing = (folder / "missing.jpg").string();
  const struct {
    std::string source, output, text;
  } cases[] = {
      {missing, missing, "Cannot open file \"" + missing + "\". No such file or directory"},
      {(folder / "taken.jpg").string(), source,
       "Cannot open file \"" + (folder / "taken.jpg").string() + "\". Is a directory"},
      {source, (folder / "taken.jpg").string(),
       "Cannot create file \"" + (folder / "taken.jpg").string() + "\". Is a directory"},
      {source, (folder / "no/such/folder.jpg").string(),
       "Cannot create file \"" + (folder / "no/such/folder.jpg").string() + "\". No such file or directory"},
      {corrupt, corrupt, "JPEG error #53"},
  };
  // Each failure throws, quoting the path before the system's reason; a bad source reads "open"
  // and a bad output "create".
  for (const auto& c : cases) {
    try {
      ShrinkPicture(c.source, c.output, kHalf, log);
      ADD_FAILURE() << "no error for " << c.output;
    } catch (const std::exception& error) {
      EXPECT_EQ(error.what(), c.text);
    }
  }
  // Afterwards nothing is logged, a.jpg is unchanged, and no stray file is left in the folder or
  // inside taken.jpg.
  EXPECT_TRUE(log.lines.empty());
  EXPECT_EQ(ReadBytes(source), picture);
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"a.jpg", "corrupt.jpg", "taken.jpg"}));
  EXPECT_TRUE(std::filesystem::is_empty(folder / "taken.jpg"));
}

}  // namespace
}  // namespace ambrell
