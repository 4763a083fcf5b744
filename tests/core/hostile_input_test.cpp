// Damaged and hostile pictures: what they decode to, and what they may cost.
#include <gtest/gtest.h>
#include <jerror.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "jpeg_error.h"
#include "picture_error.h"
#include "shrink_picture.h"
#include "test_pictures.h"

namespace ambrell {
namespace {

using testing_support::ClaimingSize;
using testing_support::CorpusFile;
using testing_support::MakeJpeg;
using testing_support::ReadBytes;
using testing_support::TemporaryFolder;
using testing_support::WriteBytes;

// libjpeg-turbo's own djpeg, decoding with the same settings, as the reference.
struct DjpegOutput {
  // Set when djpeg wrote a P5 (grey) picture rather than a colour one.
  bool grey = false;
  // Left empty when djpeg fails or writes too few samples.
  Bitmap24 picture;
};

DjpegOutput RunDjpeg(const std::string& path, const std::string& options) {
  // Uses the float DCT with PNM output, and djpeg's warnings about damaged input are discarded
  // with stderr.
  FILE* pipe = popen(("djpeg -dct float -pnm " + options + " " + path + " 2>/dev/null").c_str(), "r");
  DjpegOutput output;
  char kind = 0;
  int width = 0, height = 0, maximum = 0;
  // Reads the PNM header (type digit, width, height, maximum), then the single whitespace byte
  // before the samples.
  if (pipe && std::fscanf(pipe, "P%c %d %d %d", &kind, &width, &height, &maximum) == 4 && std::fgetc(pipe) != EOF) {
    output.grey = kind == '5';
    output.picture = Bitmap24({width, height});
    const size_t channels = output.grey ? 1 : 3;
    // Holds one sample per pixel for grey and three for colour.
    std::vector<uint8_t> samples(output.picture.pixels.size() / 3 * channels);
    // A short read leaves an empty picture, so the size check in the test fails.
    if (std::fread(samples.data(), 1, samples.size(), pipe) != samples.size()) output.picture = {};
    // Colour bytes copy straight across, while grey repeats each sample into three bytes; for
    // example, grey sample 5 fills bytes 15, 16 and 17.
    for (size_t i = 0; i < output.picture.pixels.size(); ++i)
      output.picture.pixels[i] = samples[i / 3 * channels + i % channels];
  }
  if (pipe) pclose(pipe);
  return output;
}

// Grey pictures pass djpeg's one-pass quantizer.
Bitmap24 DecodedByDjpeg(const std::vector<uint8_t>& jpeg) {
  // djpeg is given a path, so the bytes go through a temporary folder first.
  TemporaryFolder folder;
  WriteBytes(folder / "in.jpg", jpeg);
  const std::string path = (folder / "in.jpg").string();
  DjpegOutput output = RunDjpeg(path, "");
  // The first run shows whether the picture is grey; only a grey one is decoded again with -colors
  // 236 -dither fs.
  return output.grey ? RunDjpeg(path, "-colors 236 -dither fs").picture : output.picture;
}

TEST(TruncatedPicture, DecodesExactlyAsLibjpegDoes) {
  // Pictures of every colour space, with and without restart markers, each cut at several
  // fractions of its size.
  const std::vector<uint8_t> tall = MakeJpeg({.width = 320, .height = 2000});
  const std::vector<uint8_t> restarts = MakeJpeg({.width = 320, .height = 2000, .restartRows = 3});
  const std::vector<uint8_t> photo = ReadBytes(CorpusFile("testorig.jpg"));
  const std::vector<uint8_t> grey = MakeJpeg({.width = 333, .height = 1500, .space = JCS_GRAYSCALE});
  const std::vector<uint8_t> cmyk = MakeJpeg({.width = 200, .height = 900, .space = JCS_CMYK});
  const std::vector<uint8_t> ycck = MakeJpeg({.width = 200, .height = 900, .space = JCS_YCCK});
  const struct {
    const std::vector<uint8_t>& picture;
    double kept;
  } cases[] = {{tall, 0.05},  {tall, 0.3},  {tall, 0.8},  {tall, 0.995}, {restarts, 0.2}, {restarts, 0.6},
               {photo, 0.33}, {photo, 0.7}, {cmyk, 0.1},  {cmyk, 0.5},   {cmyk, 0.97},    {ycck, 0.1},
               {ycck, 0.5},   {ycck, 0.97}, {grey, 0.05}, {grey, 0.5},   {grey, 0.99}};
  for (const auto& c : cases) {
    // Keeps the given fraction of the bytes; for example, 0.3 of a 100000-byte file keeps 30000.
    const std::vector<uint8_t> truncated(c.picture.begin(), c.picture.begin() + long(c.picture.size() * c.kept));
    const Bitmap24 ours = DecodeUpright(truncated);
    const Bitmap24 reference = DecodedByDjpeg(truncated);
    // Sizes are checked first, so pixels are never compared between pictures of different shapes.
    ASSERT_EQ(ours.size(), reference.size()) << c.kept;
    EXPECT_TRUE(ours.pixels == reference.pixels) << "kept " << c.kept << " of " << c.picture.size();
  }
}

TEST(GreyPicture, IsDitheredExactlyAsLibjpegDoes) {
  // Grey pictures in edge shapes: one column, three rows, progressive, and with restart markers.
  const std::vector<uint8_t> pictures[] = {
      MakeJpeg({.width = 90, .height = 70, .space = JCS_GRAYSCALE}),
      MakeJpeg({.width = 1, .height = 40, .space = JCS_GRAYSCALE}),
      MakeJpeg({.width = 517, .height = 3, .space = JCS_GRAYSCALE}),
      MakeJpeg({.width = 200, .height = 120, .space = JCS_GRAYSCALE, .progressive = true}),
      MakeJpeg({.width = 160, .height = 90, .space = JCS_GRAYSCALE, .restartRows = 1}),
  };
  for (const auto& picture : pictures) {
    const Bitmap24 ours = DecodeUpright(picture);
    // djpeg runs twice per picture, once for the size check and once for the pixels.
    ASSERT_EQ(ours.size(), DecodedByDjpeg(picture).size());
    EXPECT_TRUE(ours.pixels == DecodedByDjpeg(picture).pixels) << ours.width << " by " << ours.height;
  }
}

// What a measured child reports. The exit code is -1 when the child did not exit normally, and the
// growth is -1 when the report was lost.
struct ChildOutcome {
  int exitCode = -1;
  long peakKilobytes = 0;  // beyond what the child had when it started
};

// A line of /proc/self/status in kilobytes ("VmRSS", "VmHWM").
long StatusKilobytes(const std::string& name) {
  std::ifstream status("/proc/self/status");
  // stol skips the spaces after the colon and stops at " kB"; a missing line gives -1.
  for (std::string line; std::getline(status, line);)
    if (line.starts_with(name + ":")) return std::stol(line.substr(name.size() + 1));
  return -1;
}

// Runs `work` in a child process, whose peak memory is measured from where it started: a
// forked child starts with all that its parent holds.
template <class Work>
ChildOutcome InChild(Work work) {
  int report[2];
  // Without a pipe, the outcome keeps exit code -1, which fails the test.
  if (pipe(report) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak is what the child holds now
    const long start = StatusKilobytes("VmRSS");
    const int code = work();
    // The growth is the peak after the work minus the resident size before it, in kilobytes.
    const long growth = StatusKilobytes("VmHWM") - start;
    // Exit code 100 marks a report that could not be written.
    if (write(report[1], &growth, sizeof growth) != sizeof growth) _exit(100);
    _exit(code);
  }
  close(report[1]);
  ChildOutcome outcome;
  // A short read, as when the child died before writing, gives -1, which then fails EXPECT_GE.
  if (read(report[0], &outcome.peakKilobytes, sizeof outcome.peakKilobytes) != sizeof outcome.peakKilobytes)
    outcome.peakKilobytes = -1;
  close(report[0]);
  int status = 0;
  waitpid(child, &status, 0);
  // A child ended by a signal, such as one killed for using too much memory, counts as -1.
  outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

// 150 MiB, far below the roughly 12 GB that a 65500×65500 bitmap at three bytes per pixel would
// take.
constexpr long kBoundedKilobytes = 150 * 1024;

// Each picture declares a size its data cannot fill. It must be refused with a PictureError whose
// text begins as given, while the child grows by under 150 MiB.
TEST(HugeClaimedSize, IsRefusedAsDamagedWhenTheDataCannotDescribeIt) {
  const struct {
    const char* name;
    std::vector<uint8_t> picture;
    const char* text;
  } cases[] = {
      {"colour", ClaimingSize(MakeJpeg({.width = 16, .height = 16}), 65500, 65500),
       "Damaged picture. It declares 65500×65500 pixels but holds data for at most 0.00"},
      {"turned", ClaimingSize(MakeJpeg({.width = 16, .height = 16, .exifOrientation = 6}), 65500, 65500),
       "Damaged picture. It declares 65500×65500 pixels but holds data for at most 0.00"},
      {"grey", ClaimingSize(MakeJpeg({.width = 16, .height = 16, .space = JCS_GRAYSCALE}), 65500, 65500),
       "Damaged picture. It declares 65500×65500 pixels but holds data for at most 0.00"},
      {"progressive", ClaimingSize(MakeJpeg({.width = 16, .height = 16, .progressive = true}), 12800, 12800),
       "Damaged picture. It declares 12800×12800 pixels but holds data for at most 0."},
      {"arithmetic", ClaimingSize(ReadBytes(CorpusFile("testimgari.jpg")), 6000, 6000),
       "Damaged picture. It declares 6000×6000 pixels but holds data for at most "},
  };
  for (const auto& c : cases) {
    const ChildOutcome outcome = InChild([&] {
      try {
        ShrinkJpeg(c.picture, {ShrinkMode::Percent, 100, 0, 0});
      } catch (const PictureError& error) {
        // Exit 0 for the expected refusal, 3 for a PictureError with other text, and 1 when
        // nothing was thrown.
        return std::string(error.what()).starts_with(c.text) ? 0 : 3;
      }
      return 1;
    });
    EXPECT_EQ(outcome.exitCode, 0) << c.name;
    // A lost report, which reads as -1, fails here rather than passing the next check.
    EXPECT_GE(outcome.peakKilobytes, 0) << c.name;
    EXPECT_LT(outcome.peakKilobytes, kBoundedKilobytes) << c.name;
  }
}

TEST(HugeClaimedSize, OnePixelWideIsShrunkLikeAnyOther) {
  // A claimed size of 1 by 65500 is not refused; at 100 percent it decodes to exactly that size.
  const std::vector<uint8_t> tall = ClaimingSize(MakeJpeg({.width = 16, .height = 16}), 1, 65500);
  const auto whole = ShrinkJpeg(tall, {ShrinkMode::Percent, 100, 0, 0});
  ASSERT_TRUE(whole);
  EXPECT_EQ(DecodeUpright(*whole).size(), (PictureSize{1, 65500}));
  EXPECT_FALSE(ShrinkJpeg(tall, {ShrinkMode::Percent, 50, 0, 0}));  // 0.5 rounds to a width of 0
}

}  // namespace
}  // namespace ambrell
