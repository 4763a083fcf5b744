// ambrell-shrink --overwrite killed at random moments: every picture stays whole.
#include <gtest/gtest.h>

#include <random>
#include <thread>

#include "child_process.h"
#include "shrink_picture.h"
#include "test_pictures.h"

namespace ambrell {
namespace {

namespace fs = std::filesystem;
using testing_support::ChildProcess;
using testing_support::MakeJpeg;
using testing_support::ReadBytes;
using testing_support::TemporaryFolder;
using testing_support::WriteBytes;

constexpr int kRepetitions = 60;
constexpr int kPictures = 8;

TEST(KilledBatch, EveryPictureIsTheOriginalOrItsWholeShrunkCopy) {
  std::vector<std::vector<uint8_t>> originals, shrunk;
  for (int i = 0; i < kPictures; ++i) {
    originals.push_back(MakeJpeg({.width = 900 + 8 * i, .height = 600}));
    shrunk.push_back(*ShrinkJpeg(originals.back(), {ShrinkMode::Percent, 50, 0, 0}));
  }
  std::mt19937 random(20261215);
  std::chrono::microseconds wholeRun{0};
  int killedMidway = 0;
  // The first run goes to its end and sets the span the later kills fall in; the span
  // follows the machine's pace, so that most kills land while pictures are being written.
  for (int repetition = 0; repetition <= kRepetitions; ++repetition) {
    TemporaryFolder folder;
    std::vector<std::string> arguments = {AMBRELL_SHRINK, "--percent", "50", "--overwrite"};
    for (int i = 0; i < kPictures; ++i) {
      const fs::path picture = folder / ("p" + std::to_string(i) + ".jpg");
      WriteBytes(picture, originals[i]);
      arguments.push_back(picture.string());
    }
    {
      const auto start = std::chrono::steady_clock::now();
      ChildProcess shrink(arguments, {}, "/dev/null", "/dev/null");
      if (repetition == 0) {
        ASSERT_EQ(shrink.WaitFor(std::chrono::seconds(30)), 0);
        wholeRun = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
      } else {
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<long>(0, wholeRun.count())(random)));
        shrink.Kill();
        shrink.WaitFor(std::chrono::seconds(10));
      }
    }
    int replaced = 0;
    size_t leftOver = 0;
    for (int i = 0; i < kPictures; ++i) {
      const auto bytes = ReadBytes(folder / ("p" + std::to_string(i) + ".jpg"));
      ASSERT_TRUE(bytes == originals[i] || bytes == shrunk[i]) << "picture " << i << ", repetition " << repetition;
      replaced += bytes == shrunk[i];
    }
    // Replacing a file needs a temporary name between linking the finished copy in and
    // renaming it over the original; a kill in those few system calls leaves that name,
    // holding a whole copy. Anything else left over would be a fault.
    for (const std::string& name : folder.Names()) {
      if (!name.starts_with(".ambrell-")) continue;
      const auto bytes = ReadBytes(folder / name);
      EXPECT_NE(std::find(shrunk.begin(), shrunk.end(), bytes), shrunk.end()) << name << " is not a whole copy";
      ++leftOver;
    }
    EXPECT_EQ(folder.Names().size() - leftOver, size_t(kPictures)) << "repetition " << repetition;
    if (repetition == 0) {
      EXPECT_EQ(replaced, kPictures);
    } else if (replaced == kPictures) {
      wholeRun = wholeRun * 4 / 5;  // the machine runs faster now: kill sooner
    } else if (replaced == 0) {
      wholeRun = wholeRun * 5 / 4;
    }
    killedMidway += replaced > 0 && replaced < kPictures;
  }
  // The kills must have caught the program at work, not only before or after it.
  EXPECT_GT(killedMidway, kRepetitions / 5);
}

}  // namespace
}  // namespace ambrell
