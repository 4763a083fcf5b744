/*
 * Tests file_io in two ways. SystemErrorText must give English text under the user's own locale.
 * OutputFile must leave the earlier file whole when a write fails partway, leave no temporary
 * file, and replace the file when the write succeeds.
 */
#include "file_io.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>

#include "test_pictures.h"

namespace ambrell {
namespace {

using testing_support::ReadBytes;
using testing_support::TemporaryFolder;
using testing_support::WriteBytes;

TEST(SystemErrorText, IsEnglishWhateverTheLocale) {
  // Takes the locale from the environment, so the check means something on a non-English system;
  // the C locale is restored afterwards.
  std::setlocale(LC_ALL, "");
  EXPECT_EQ(SystemErrorText(ENOENT), "No such file or directory");
  EXPECT_EQ(SystemErrorText(ENOSPC), "No space left on device");
  std::setlocale(LC_ALL, "C");
}

// Writes the bytes through an OutputFile and puts it in place, as the shrinking does.
void Replace(const std::string& path, std::span<const uint8_t> bytes) {
  OutputFile file(path);
  // A failed write is handed to Fail together with the write's own error before Commit is tried.
  if (!file.Write(bytes)) file.Fail(file.WriteError());
  file.Commit();
}

TEST(OutputFile, AFailedWriteLeavesTheEarlierFileWhole) {
  TemporaryFolder folder;
  const std::string path = (folder / "out.jpg").string();
  const std::vector<uint8_t> earlier(1000, 7);
  WriteBytes(path, earlier);
  const std::vector<uint8_t> larger(200000, 9);

  // A child whose file size limit stops the write part-way, as a full disk would.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    // 100000 bytes lets the 200000-byte write start but not finish; SIGXFSZ is ignored so the
    // write fails instead of killing the child.
    const rlimit limit{100000, 100000};
    setrlimit(RLIMIT_FSIZE, &limit);
    try {
      Replace(path, larger);
    } catch (const std::exception& error) {
      // Exit codes tell the parent what happened: 3 for the expected text, 4 for another error,
      // and 5 when nothing was thrown.
      _exit(std::string(error.what()) == "Cannot create file \"" + path + "\". File too large" ? 3 : 4);
    }
    _exit(5);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
  // The earlier 1000 bytes must survive, and no temporary file may remain beside them.
  EXPECT_EQ(ReadBytes(path), earlier);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"out.jpg"});

  // Without the limit, the same replacement succeeds, in the parent.
  Replace(path, larger);
  EXPECT_EQ(ReadBytes(path), larger);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"out.jpg"});
}

}  // namespace
}  // namespace ambrell
