// Writing that fails, and sources that change: nothing of the user's may be lost.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "recording_log.h"
#include "shrink_batch.h"
#include "shrink_picture.h"
#include "test_pictures.h"

namespace ambrell {
namespace {

namespace fs = std::filesystem;
using testing_support::MakeJpeg;
using testing_support::ReadBytes;
using testing_support::TemporaryFolder;
using testing_support::WriteBytes;

// Shrinking to 50 percent, used by every case in this file.
const ShrinkSettings kHalf{ShrinkMode::Percent, 50, 0, 0};

// Runs ShrinkPicture in a child process under `restrict`; returns the error text it met.
template <class Restrict>
std::string FailureInChild(const fs::path& source, const fs::path& output, Restrict restrict) {
  // The work runs in a child, so its restrictions, such as user and file-size limit, never reach
  // the test process; the error text comes back through the pipe.
  int pipe_[2];
  if (pipe(pipe_) != 0) return "no pipe";
  const pid_t child = fork();
  if (child == 0) {
    close(pipe_[0]);
    // The restriction applies to the child alone and lasts until the child exits.
    restrict();
    std::string text = "no error";
    try {
      RecordingLog log;
      ShrinkPicture(source, output, kHalf, log);
    } catch (const std::exception& error) {
      text = error.what();
    }
    // _exit skips the atexit handlers and buffers inherited through fork; exit code 2 marks a
    // report that could not be written.
    if (write(pipe_[1], text.data(), text.size()) < 0) _exit(2);
    _exit(0);
  }
  // The parent must close its own write end, or read would never see end of file.
  close(pipe_[1]);
  std::string text;
  char buffer[512];
  // Gathers the text in 512-byte pieces until the child's exit closes the pipe.
  for (ssize_t got; (got = read(pipe_[0], buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(got));
  close(pipe_[0]);
  // Reaps the child, so no zombie is left behind.
  waitpid(child, nullptr, 0);
  return text;
}

void BecomeUnprivileged() {
  // Only root needs to drop rights: root ignores the folder's missing write permission, and the
  // first case expects Permission denied.
  if (geteuid() != 0) return;
  const passwd* nobody = getpwnam("nobody");
  // setgid must come before setuid, because an unprivileged process can no longer change its
  // group. Exit code 3 marks a failed switch.
  if (!nobody || setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0) _exit(3);
}

void LimitFileSize() {
  // With SIGXFSZ ignored, writing past the limit makes the write fail with EFBIG, "File too
  // large", instead of killing the child.
  std::signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{4096, 4096};
  // From here on, the child's files may grow to at most 4096 bytes.
  setrlimit(RLIMIT_FSIZE, &limit);
}

TEST(UnwritableOutput, LeavesTheOriginalAndNoTemporaryFile) {
  TemporaryFolder folder;
  // The outer folder must be writable, so that only the inner folder's mode decides the first
  // case.
  fs::permissions(folder.path(), fs::perms(0755));
  const std::vector<uint8_t> original = MakeJpeg({.width = 300, .height = 200});
  fs::create_directories(folder / "locked");
  WriteBytes(folder / "locked" / "a.jpg", original);
  fs::permissions(folder / "locked" / "a.jpg", fs::perms(0644));
  // Read and execute only: files in it can be read, but none can be created or renamed there.
  fs::permissions(folder / "locked", fs::perms(0555));
  // plain is a regular file, so any path through it fails with Not a directory.
  WriteBytes(folder / "plain", std::vector<uint8_t>{1});
  WriteBytes(folder / "big.jpg", original);

  // The first case writes over its own source, inside the locked folder.
  const auto locked = folder / "locked" / "a.jpg";
  const struct {
    const char* name;
    fs::path source, output;
    std::string text;
    void (*restrict)();
  } cases[] = {
      {"folder without write permission", locked, locked,
       "Cannot create file \"" + locked.string() + "\". Permission denied", BecomeUnprivileged},
      {"a file in place of the folder", locked, folder / "plain" / "a_s.jpg",
       "Cannot create file \"" + (folder / "plain" / "a_s.jpg").string() + "\". Not a directory", [] {}},
      {"disk full", folder / "big.jpg", folder / "big.jpg",
       "Cannot create file \"" + (folder / "big.jpg").string() + "\". File too large", LimitFileSize},
  };
  // Each case runs in its own child, so one case's uid or size limit never reaches the next.
  for (const auto& c : cases) EXPECT_EQ(FailureInChild(c.source, c.output, c.restrict), c.text) << c.name;
  // Nothing of the user's may change: both sources keep their bytes, and only the three original
  // names remain.
  EXPECT_EQ(ReadBytes(locked), original);
  EXPECT_EQ(ReadBytes(folder / "big.jpg"), original);
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"big.jpg", "locked", "plain"}));
  // Restores write permission, which removing the folder's contents needs.
  fs::permissions(folder / "locked", fs::perms(0755));
  // Only a.jpg remains in the locked folder, so no temporary file was left there.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder / "locked"), fs::directory_iterator()), 1);
}

// Sources that disappear or change while the batch runs: every picture is shrunk from the
// content it had before or after, or the batch stops at it with the reading error.
TEST(ChangingSources, EachPictureIsTheOldOrTheNewOrTheBatchStopsAtIt) {
  // Ten rounds vary the timing. round % 3 picks after which finished picture the replacement
  // lands, and round % 2 picks whether picture 3 or 4 is replaced.
  for (int round = 0; round < 10; ++round) {
    TemporaryFolder folder;
    std::vector<PathPair> jobs;
    std::vector<std::vector<uint8_t>> before, after;
    for (int i = 0; i < 8; ++i) {
      const std::string name = "p" + std::to_string(i) + ".jpg";
      // The old and new contents have different sizes, so a shrunk result shows which one it came
      // from.
      before.push_back(MakeJpeg({.width = 200 + i, .height = 150}));
      after.push_back(MakeJpeg({.width = 150, .height = 200 + i}));
      WriteBytes(folder / name, before.back());
      jobs.push_back(OutputPathBatch(folder.path().string(), name, NamingMode::Suffix));
    }
    size_t done = 0;
    RecordingLog log;
    std::string error;
    try {
      MemoryBudget budget(DefaultMemoryBudget());
      // Two workers run; afterEach is called after each finished picture and counts them in done.
      ShrinkBatch(jobs, kHalf, log, 2, budget, {.afterEach = [&] {
                    ++done;
                    // After the first picture, the source of job 5 is deleted, so the batch may
                    // stop there with the open error.
                    if (done == 1) fs::remove(jobs[5].source);
                    // The new content is written beside the file and renamed over it, so a reader
                    // sees the whole old file or the whole new one. For example, round 4 gives 1 +
                    // 4 % 3 = 2, so jobs[3] is replaced after the second picture.
                    if (done == size_t(1 + round % 3)) {
                      const std::string& changed = jobs[3 + round % 2].source;
                      WriteBytes(changed + ".new", after[3 + round % 2]);
                      fs::rename(changed + ".new", changed);
                    }
                  }});
    } catch (const std::exception& e) {
      error = e.what();
    }
    if (!error.empty()) {
      EXPECT_EQ(error, "Cannot open file \"" + jobs[5].source + "\". No such file or directory");
    }
    // One log line stands for each finished picture, in job order, and each of those outputs must
    // be the shrunk old or the shrunk new content.
    for (size_t i = 0; i < log.lines.size(); ++i) {
      const auto written = ReadBytes(jobs[i].output);
      EXPECT_TRUE(written == *ShrinkJpeg(before[i], kHalf) || written == *ShrinkJpeg(after[i], kHalf)) << i;
    }
    // A stop at the deleted picture, job 5, leaves exactly the five pictures before it done.
    EXPECT_EQ(log.lines.size(), error.empty() ? 8u : 5u);
    // No temporary file, recognized by its .ambrell prefix, may be left in the folder.
    for (const auto& entry : fs::directory_iterator(folder.path()))
      EXPECT_FALSE(entry.path().filename().string().starts_with(".ambrell")) << entry.path();
  }
}

}  // namespace
}  // namespace ambrell
