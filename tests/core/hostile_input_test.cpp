// Damaged and hostile pictures: what they decode to, and what they may cost.
#include <gtest/gtest.h>
#include <jerror.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "jpeg_error.h"
#include "shrink_picture.h"
#include "test_pictures.h"

namespace ambrell {
namespace {

using testing_support::CorpusFile;
using testing_support::MakeJpeg;
using testing_support::ReadBytes;
using testing_support::TemporaryFolder;
using testing_support::WriteBytes;

// libjpeg-turbo's own djpeg, decoding with the same settings, as the reference.
Bitmap24 DecodedByDjpeg(const std::vector<uint8_t>& jpeg) {
  TemporaryFolder folder;
  WriteBytes(folder / "in.jpg", jpeg);
  const std::string command = "djpeg -dct float -ppm " + (folder / "in.jpg").string() + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  Bitmap24 picture;
  int width = 0, height = 0, maximum = 0;
  if (pipe && std::fscanf(pipe, "P6 %d %d %d", &width, &height, &maximum) == 3 && std::fgetc(pipe) != EOF) {
    picture = Bitmap24({width, height});
    if (std::fread(picture.pixels.data(), 1, picture.pixels.size(), pipe) != picture.pixels.size()) picture = {};
  }
  if (pipe) pclose(pipe);
  return picture;
}

TEST(TruncatedPicture, DecodesExactlyAsLibjpegDoes) {
  const std::vector<uint8_t> tall = MakeJpeg({.width = 320, .height = 2000});
  const std::vector<uint8_t> restarts = MakeJpeg({.width = 320, .height = 2000, .restartRows = 3});
  const std::vector<uint8_t> photo = ReadBytes(CorpusFile("testorig.jpg"));
  const std::vector<uint8_t> cmyk = MakeJpeg({.width = 200, .height = 900, .space = JCS_CMYK});
  const std::vector<uint8_t> ycck = MakeJpeg({.width = 200, .height = 900, .space = JCS_YCCK});
  const struct {
    const std::vector<uint8_t>& picture;
    double kept;
  } cases[] = {{tall, 0.05}, {tall, 0.3}, {tall, 0.8}, {tall, 0.995}, {restarts, 0.2}, {restarts, 0.6}, {photo, 0.33},
               {photo, 0.7}, {cmyk, 0.1}, {cmyk, 0.5}, {cmyk, 0.97},  {ycck, 0.1},     {ycck, 0.5},     {ycck, 0.97}};
  for (const auto& c : cases) {
    const std::vector<uint8_t> truncated(c.picture.begin(), c.picture.begin() + long(c.picture.size() * c.kept));
    const Bitmap24 ours = DecodeUpright(truncated);
    const Bitmap24 reference = DecodedByDjpeg(truncated);
    ASSERT_EQ(ours.size(), reference.size()) << c.kept;
    EXPECT_TRUE(ours.pixels == reference.pixels) << "kept " << c.kept << " of " << c.picture.size();
  }
}

// A small picture whose frame header claims another size.
std::vector<uint8_t> ClaimingSize(std::vector<uint8_t> jpeg, int width, int height) {
  for (size_t i = 0; i + 8 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
      jpeg[i + 5] = uint8_t(height >> 8), jpeg[i + 6] = uint8_t(height);
      jpeg[i + 7] = uint8_t(width >> 8), jpeg[i + 8] = uint8_t(width);
      break;
    }
  }
  return jpeg;
}

struct ChildOutcome {
  int exitCode = -1;
  long peakKilobytes = 0;
};

// Runs `work` in a child process, so that its peak memory is its own.
template <class Work>
ChildOutcome InChild(Work work) {
  const pid_t child = fork();
  if (child == 0) _exit(work());
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, usage.ru_maxrss};
}

constexpr long kBoundedKilobytes = 150 * 1024;

TEST(HugeClaimedSize, AColourPictureComesOutGreyWithinBoundedMemory) {
  const std::vector<uint8_t> huge = ClaimingSize(MakeJpeg({.width = 16, .height = 16}), 65500, 65500);
  const ChildOutcome outcome = InChild([&] {
    const auto shrunk = ShrinkJpeg(huge, {ShrinkMode::BoundByRatio, 0, 1000, 1000});
    if (!shrunk) return 1;
    const Bitmap24 picture = DecodeUpright(*shrunk);
    return picture.size() == PictureSize{1000, 1000} && picture.Row(900)[3 * 900] == 128 ? 0 : 2;
  });
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_LT(outcome.peakKilobytes, kBoundedKilobytes);
}

TEST(HugeClaimedSize, AProgressivePictureIsRefusedBeforeItsBufferIsAllocated) {
  const std::vector<uint8_t> huge =
      ClaimingSize(MakeJpeg({.width = 16, .height = 16, .progressive = true}), 65500, 65500);
  const ChildOutcome outcome = InChild([&] {
    try {
      ShrinkJpeg(huge, {ShrinkMode::BoundByRatio, 0, 1000, 1000});
    } catch (const JpegError& error) {
      return error.code() == JERR_NO_BACKING_STORE ? 0 : 3;
    }
    return 1;
  });
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_LT(outcome.peakKilobytes, kBoundedKilobytes);
}

TEST(HugeClaimedSize, OnePixelWideIsShrunkLikeAnyOther) {
  const std::vector<uint8_t> tall = ClaimingSize(MakeJpeg({.width = 16, .height = 16}), 1, 65500);
  const auto whole = ShrinkJpeg(tall, {ShrinkMode::Percent, 100, 0, 0});
  ASSERT_TRUE(whole);
  EXPECT_EQ(DecodeUpright(*whole).size(), (PictureSize{1, 65500}));
  EXPECT_FALSE(ShrinkJpeg(tall, {ShrinkMode::Percent, 50, 0, 0}));  // 0.5 rounds to a width of 0
}

}  // namespace
}  // namespace ambrell
