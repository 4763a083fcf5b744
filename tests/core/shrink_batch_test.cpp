/*
 * Checks that ShrinkBatch on several threads leaves exactly what the same job list leaves on one
 * thread. RunBatch lays out an identical folder of generated pictures for each run. It then
 * gathers the log lines, any thrown message, the afterEach count and every file's bytes, and
 * ExpectSame compares two such results. The cases mix in a refusal, a failure, an output a later
 * job reads, and a stop request.
 */
#include "shrink_batch.h"

#include <gtest/gtest.h>

#include <map>

#include "recording_log.h"
#include "shrink_picture.h"
#include "test_pictures.h"

namespace ambrell {
namespace {

namespace fs = std::filesystem;
using testing_support::MakeJpeg;
using testing_support::ReadBytes;
using testing_support::TemporaryFolder;
using testing_support::WriteBytes;

// files maps every name left in the folder, sources included, to its bytes.
struct Result {
  std::vector<std::string> lines;
  std::string error;
  std::map<std::string, std::vector<uint8_t>> files;
  size_t afterEachCalls = 0;
};

// Lays out the same folder afresh, runs the batch over its names in the given order and
// collects everything it left.
Result RunBatch(const std::vector<std::string>& names, unsigned threads, ShrinkSettings settings,
                NamingMode naming = NamingMode::Suffix) {
  TemporaryFolder folder;
  // p0 to p11 grow from 90 by 60 to 167 by 115. a_s.jpg starts larger than a.jpg's half copy,
  // small.jpg is under the height-40 target, and corrupt.jpg is two bytes that are not a JPEG.
  for (int i = 0; i < 12; ++i)
    WriteBytes(folder / ("p" + std::to_string(i) + ".jpg"), MakeJpeg({.width = 90 + 7 * i, .height = 60 + 5 * i}));
  WriteBytes(folder / "a.jpg", MakeJpeg({.width = 200, .height = 150}));
  WriteBytes(folder / "a_s.jpg", MakeJpeg({.width = 400, .height = 300}));
  WriteBytes(folder / "small.jpg", MakeJpeg({.width = 20, .height = 20}));
  WriteBytes(folder / "corrupt.jpg", std::vector<uint8_t>{'n', 'o'});

  std::vector<PathPair> jobs;
  for (const std::string& name : names) jobs.push_back(OutputPathBatch(folder.path().string(), name, naming));
  // The folder's name differs from run to run; the texts are compared without it.
  const auto anonymised = [prefix = folder.path().string()](std::string text) {
    if (const size_t at = text.find(prefix); at != std::string::npos) text.replace(at, prefix.size(), "<folder>");
    return text;
  };
  Result result;
  RecordingLog log;
  // Catching here keeps the lines logged before an exception and still lists the folder, so
  // failing runs compare too.
  try {
    MemoryBudget budget(DefaultMemoryBudget());
    ShrinkBatch(jobs, settings, log, threads, budget, {.afterEach = [&] { ++result.afterEachCalls; }});
  } catch (const std::exception& error) {
    result.error = anonymised(error.what());
  }
  for (const std::string& line : log.lines) result.lines.push_back(anonymised(line));
  for (const auto& entry : fs::directory_iterator(folder.path()))
    result.files[entry.path().filename()] = ReadBytes(entry.path());
  return result;
}

void ExpectSame(const Result& parallel, const Result& sequential) {
  EXPECT_EQ(parallel.lines, sequential.lines);
  EXPECT_EQ(parallel.error, sequential.error);
  EXPECT_EQ(parallel.afterEachCalls, sequential.afterEachCalls);
  EXPECT_EQ(parallel.files.size(), sequential.files.size());
  // at throws if the parallel run lacks a file the sequential one has, which fails the test.
  for (const auto& [name, bytes] : sequential.files) EXPECT_TRUE(parallel.files.at(name) == bytes) << name;
}

std::vector<std::string> Pictures(int from, int to) {
  std::vector<std::string> names;
  for (int i = from; i < to; ++i) names.push_back("p" + std::to_string(i) + ".jpg");
  return names;
}

TEST(ShrinkBatch, GivesExactlyWhatOnePictureAfterTheOtherGives) {
  std::vector<std::string> names = Pictures(0, 12);
  names.insert(names.begin() + 3, "small.jpg");
  const ShrinkSettings byHeight{ShrinkMode::ByHeight, 0, 40, 0};
  const Result sequential = RunBatch(names, 1, byHeight);
  // A refusal is logged and the batch goes on. So 13 names give 13 lines and 13 afterEach calls,
  // with the refusal at position 3 where small.jpg was inserted.
  ASSERT_EQ(sequential.lines.size(), 13u);
  EXPECT_EQ(sequential.lines[3], "缩略图失败：<folder>/small.jpg只能缩小！");
  EXPECT_EQ(sequential.lines[0], "缩略图生成：<folder>/p0_s.jpg");
  EXPECT_EQ(sequential.afterEachCalls, 13u);
  ExpectSame(RunBatch(names, 4, byHeight), sequential);
  // Overwrite replaces the sources, so it is compared with a one-thread Overwrite run.
  ExpectSame(RunBatch(names, 4, byHeight, NamingMode::Overwrite), RunBatch(names, 1, byHeight, NamingMode::Overwrite));
}

TEST(ShrinkBatch, StopsAtTheFirstErrorWithNothingOfTheLaterPictures) {
  std::vector<std::string> names = Pictures(0, 12);
  names.insert(names.begin() + 2, "corrupt.jpg");
  const ShrinkSettings half{ShrinkMode::Percent, 50, 0, 0};
  const Result sequential = RunBatch(names, 1, half);
  EXPECT_EQ(sequential.error, "JPEG error #53");
  // Only p0 and p1, listed before corrupt.jpg, are logged, and p2 leaves no copy; the four-thread
  // run must leave the same folder and lines.
  EXPECT_EQ(sequential.lines.size(), 2u);
  EXPECT_FALSE(sequential.files.contains("p2_s.jpg"));
  ExpectSame(RunBatch(names, 4, half), sequential);
  ExpectSame(RunBatch({"p0.jpg", "missing.jpg", "p1.jpg"}, 4, half),
             RunBatch({"p0.jpg", "missing.jpg", "p1.jpg"}, 1, half));
}

TEST(ShrinkBatch, ReadsAnEarlierPicturesOutputOnlyOnceItIsWritten) {
  const ShrinkSettings half{ShrinkMode::Percent, 50, 0, 0};
  const std::vector<std::string> names = {"a.jpg", "p0.jpg", "a_s.jpg", "p1.jpg"};
  const Result sequential = RunBatch(names, 1, half);
  // a_s_s.jpg is half of the new a_s.jpg (100 by 75), not of the one that was there before.
  ASSERT_TRUE(sequential.files.contains("a_s_s.jpg"));
  // a.jpg's copy is 100 by 75, and halving 75 comes out as 38 here; the old 400 by 300 a_s.jpg
  // would have given 200 by 150.
  EXPECT_EQ(DecodeUpright(sequential.files.at("a_s_s.jpg")).size(), (PictureSize{50, 38}));
  // Repeated four-thread runs give different interleavings a chance to read a_s.jpg before a.jpg's
  // copy replaces it.
  for (int run = 0; run < 5; ++run) ExpectSame(RunBatch(names, 4, half), sequential);
}

TEST(ShrinkBatch, StopsAfterThePicturesInHandWhenAsked) {
  for (const size_t stopAfter : {0, 1, 5, 11}) {
    TemporaryFolder folder;
    std::vector<PathPair> jobs;
    for (int i = 0; i < 12; ++i) {
      WriteBytes(folder / ("p" + std::to_string(i) + ".jpg"), MakeJpeg({.width = 300, .height = 200}));
      jobs.push_back(OutputPathBatch(folder.path().string(), "p" + std::to_string(i) + ".jpg", NamingMode::Suffix));
    }
    std::stop_source stop;
    // With stopAfter 0 the token is set before the batch starts, so nothing is shrunk and 0 is
    // returned.
    if (stopAfter == 0) stop.request_stop();
    RecordingLog log;
    MemoryBudget budget(DefaultMemoryBudget());
    // afterEach already sees the finished picture's log line and requests the stop once the count
    // reaches stopAfter. The return value and the log must stop at exactly that count despite two
    // threads.
    const size_t done =
        ShrinkBatch(jobs, {ShrinkMode::Percent, 50, 0, 0}, log, 2, budget, {.stop = stop.get_token(), .afterEach = [&] {
                                                                              if (log.lines.size() == stopAfter)
                                                                                stop.request_stop();
                                                                            }});
    EXPECT_EQ(done, stopAfter);
    EXPECT_EQ(log.lines.size(), stopAfter);
    // The pictures and the copies made before the stop, and nothing else.
    EXPECT_EQ(folder.Names().size(), 12 + stopAfter) << stopAfter;
    // The existing copies belong to the first stopAfter jobs, so finished work is a prefix of the
    // list.
    for (size_t i = 0; i < stopAfter; ++i) EXPECT_TRUE(fs::exists(jobs[i].output));
  }
}

}  // namespace
}  // namespace ambrell
