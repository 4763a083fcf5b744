// ambrell-shrink --overwrite killed or interrupted at moments spread over its work: every
// picture stays whole.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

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

constexpr int kRounds = 7;
constexpr int kPictures = 8;

// Reads lines from a FIFO as they are written, so that the test can act on each at once.
class LineReader {
 public:
  explicit LineReader(const fs::path& fifo) {
    ::mkfifo(fifo.c_str(), 0600);
    // Opened before the writer, without waiting for it; then reads wait for the writer.
    fd_ = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ::fcntl(fd_, F_SETFL, 0);
  }
  ~LineReader() { ::close(fd_); }

  // Waits for the next line; false at the end of the output or after a generous time.
  bool NextLine() {
    for (;;) {
      if (const size_t end = buffered_.find('\n'); end != std::string::npos) {
        buffered_.erase(0, end + 1);
        return true;
      }
      pollfd readable{fd_, POLLIN, 0};
      if (::poll(&readable, 1, 60'000) != 1) return false;
      char bytes[4096];
      const ssize_t got = ::read(fd_, bytes, sizeof bytes);
      if (got <= 0) return false;
      buffered_.append(bytes, size_t(got));
    }
  }

 private:
  int fd_;
  std::string buffered_;
};

// kPictures test pictures, written over themselves by ambrell-shrink in a test's folder.
struct Batch {
  Batch() {
    for (int i = 0; i < kPictures; ++i) {
      originals.push_back(MakeJpeg({.width = 900 + 8 * i, .height = 600}));
      shrunk.push_back(*ShrinkJpeg(originals.back(), {ShrinkMode::Percent, 50, 0, 0}));
    }
  }
  static fs::path Picture(const TemporaryFolder& folder, int i) { return folder / ("p" + std::to_string(i) + ".jpg"); }
  // Writes the pictures into `folder`; the command that shrinks them over themselves.
  std::vector<std::string> WriteInto(const TemporaryFolder& folder) const {
    std::vector<std::string> arguments = {AMBRELL_SHRINK, "--percent", "50", "--overwrite"};
    for (int i = 0; i < kPictures; ++i) {
      WriteBytes(Picture(folder, i), originals[i]);
      arguments.push_back(Picture(folder, i).string());
    }
    return arguments;
  }
  // Where the program's output goes: beside the folder, so that the folder holds only pictures.
  static fs::path Output(const TemporaryFolder& folder) {
    return folder.path().parent_path() / (folder.path().filename().string() + ".out");
  }
  // How many pictures are their shrunk copy; each must be that or its original.
  int Replaced(const TemporaryFolder& folder, const std::string& where) const {
    int replaced = 0;
    for (int i = 0; i < kPictures; ++i) {
      const auto bytes = ReadBytes(Picture(folder, i));
      EXPECT_TRUE(bytes == originals[i] || bytes == shrunk[i]) << "picture " << i << ", " << where;
      replaced += bytes == shrunk[i];
    }
    return replaced;
  }

  std::vector<std::vector<uint8_t>> originals, shrunk;
};

TEST(KilledBatch, EveryPictureIsTheOriginalOrItsWholeShrunkCopy) {
  const Batch batch;
  // Each round kills the program once before its first line, once after each of its lines
  // (each line says a picture was written; the others are still being decoded, encoded or
  // put in place) and once after its last.
  for (int round = 0; round < kRounds; ++round) {
    for (int linesSeen = 0; linesSeen <= kPictures; ++linesSeen) {
      const std::string where = "after line " + std::to_string(linesSeen) + ", round " + std::to_string(round);
      TemporaryFolder folder;
      const std::vector<std::string> arguments = batch.WriteInto(folder);
      const fs::path output = Batch::Output(folder);
      {
        LineReader lines(output);
        ChildProcess shrink(arguments, {}, output, "/dev/null");
        for (int line = 0; line < linesSeen; ++line) ASSERT_TRUE(lines.NextLine()) << where;
        shrink.Kill();
        shrink.WaitFor(std::chrono::seconds(30));
      }
      fs::remove(output);
      // A picture's line is printed once it is in place.
      EXPECT_GE(batch.Replaced(folder, where), linesSeen) << where;
      // Replacing a file needs a temporary name between linking the finished copy in and
      // renaming it over the original; a kill in those few system calls leaves that name,
      // holding a whole copy. Anything else left over would be a fault.
      size_t leftOver = 0;
      for (const std::string& name : folder.Names()) {
        if (!name.starts_with(".ambrell-")) continue;
        const auto bytes = ReadBytes(folder / name);
        EXPECT_NE(std::find(batch.shrunk.begin(), batch.shrunk.end(), bytes), batch.shrunk.end())
            << name << " is not a whole copy";
        ++leftOver;
      }
      EXPECT_EQ(folder.Names().size() - leftOver, size_t(kPictures)) << where;
    }
  }
}

TEST(InterruptedBatch, StopsAfterThePicturesInHandWithTheSignalsStatus) {
  const Batch batch;
  for (const int signal : {SIGINT, SIGTERM}) {
    for (int linesSeen = 1; linesSeen < kPictures; linesSeen += 2) {
      const std::string where = "after line " + std::to_string(linesSeen) + ", signal " + std::to_string(signal);
      TemporaryFolder folder;
      const std::vector<std::string> arguments = batch.WriteInto(folder);
      const fs::path output = Batch::Output(folder);
      int lines = 0;
      std::optional<int> status;
      {
        LineReader reader(output);
        ChildProcess shrink(arguments, {}, output, "/dev/null");
        for (; lines < linesSeen; ++lines) ASSERT_TRUE(reader.NextLine()) << where;
        // A second signal changes nothing.
        shrink.Signal(signal);
        shrink.Signal(signal);
        while (reader.NextLine()) ++lines;
        status = shrink.WaitFor(std::chrono::minutes(1));
      }
      fs::remove(output);
      if (lines == kPictures) {
        EXPECT_EQ(status, 0) << where << ": the batch was done before the signal";
      } else {
        EXPECT_EQ(status, 128 + signal) << where;
      }
      // Every picture written was logged, and nothing else was written or left.
      EXPECT_EQ(batch.Replaced(folder, where), lines) << where;
      EXPECT_EQ(folder.Names().size(), size_t(kPictures)) << where;
    }
  }
}

}  // namespace
}  // namespace ambrell
