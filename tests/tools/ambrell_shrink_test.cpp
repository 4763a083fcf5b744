// Runs the real ambrell-shrink binary on pictures in a temporary folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <iterator>

#include "output_naming.h"
#include "shrink_picture.h"
#include "test_pictures.h"

// Declared here for posix_spawn, which hands the test's own environment to the child.
extern char** environ;

namespace ambrell {
namespace {

using testing_support::MakeJpeg;
using testing_support::ReadBytes;
using testing_support::TemporaryFolder;
using testing_support::WriteBytes;

// status stays -1 when the program cannot be started or does not exit normally, for example when
// it is killed by a signal.
struct Finished {
  int status = -1;
  std::string out, err;
};

// A missing or unreadable file yields an empty string.
std::string Slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Starts the binary named by AMBRELL_SHRINK, with that name as argv[0], and sends its stdout and
// stderr to .stdout and .stderr in folder. It waits for the child and returns the exit code and
// both outputs. argv points into the strings held by arguments, so arguments must outlive the
// spawn. The two capture files are removed afterwards, so folder listings in the tests see only
// pictures.
Finished Shrink(const TemporaryFolder& folder, std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), AMBRELL_SHRINK);
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string out = (folder / ".stdout").string(), err = (folder / ".stderr").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Descriptors 1 and 2 are opened in the child and truncated, so each run reads back only its own
  // output.
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  Finished run;
  if (posix_spawn(&pid, AMBRELL_SHRINK, &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  run.out = Slurp(out);
  run.err = Slurp(err);
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return run;
}

// Decodes the written file so the test compares its size in pixels rather than its bytes.
PictureSize SizeOf(const std::filesystem::path& path) { return DecodeUpright(ReadBytes(path)).size(); }

TEST(AmbrellShrink, WritesSuffixedCopiesAndPrintsTheLogLines) {
  TemporaryFolder folder;
  const std::string a = (folder / "a.jpg").string(), camera = (folder / "照片 IMG_0001.JPG").string();
  WriteBytes(a, MakeJpeg({.width = 100, .height = 80}));
  WriteBytes(camera, MakeJpeg({.width = 60, .height = 120}));
  const auto original = ReadBytes(camera);

  // At 50 percent, 100 by 80 becomes 50 by 40 and 60 by 120 becomes 30 by 60. Each copy gets _s
  // before its extension, whose case is kept, and the source bytes must stay unchanged.
  const Finished run = Shrink(folder, {"--percent", "50", a, camera});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "缩略图生成：" + (folder / "a_s.jpg").string() + "\n缩略图生成：" +
                         (folder / "照片 IMG_0001_s.JPG").string() + "\n");
  EXPECT_EQ(SizeOf(folder / "a_s.jpg"), (PictureSize{50, 40}));
  EXPECT_EQ(SizeOf(folder / "照片 IMG_0001_s.JPG"), (PictureSize{30, 60}));
  EXPECT_EQ(ReadBytes(camera), original);

  // With --overwrite the log line names a itself rather than a suffixed copy.
  const Finished bound = Shrink(folder, {"--bound", "40x30", "--overwrite", a});
  EXPECT_EQ(bound.status, 0) << bound.err;
  EXPECT_EQ(bound.out, "缩略图生成：" + a + "\n");
  EXPECT_EQ(SizeOf(a), (PictureSize{40, 32}));
}

TEST(AmbrellShrink, StopsAtTheFirstError) {
  TemporaryFolder folder;
  const std::string small = (folder / "small.jpg").string(), bad = (folder / "bad.jpg").string(),
                    last = (folder / "last.jpg").string();
  WriteBytes(small, MakeJpeg({.width = 50, .height = 50}));
  WriteBytes(bad, std::vector<uint8_t>{'x'});
  WriteBytes(last, MakeJpeg({.width = 200, .height = 200}));
  // small.jpg, at 50 pixels, cannot reach height 100, so it is refused on stdout without stopping
  // the batch. bad.jpg then fails with status 1, and last.jpg is never processed, so the folder
  // gains no file.
  const Finished run = Shrink(folder, {"--height", "100", small, bad, last});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "缩略图失败：" + small + "只能缩小！\n");
  EXPECT_EQ(run.err, "JPEG error #53.\n");
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"bad.jpg", "last.jpg", "small.jpg"}));
}

TEST(AmbrellShrink, OddPathsReachTheFilesTheyNameAndShowAsTheyAre) {
  TemporaryFolder folder;
  // Two folders of 120 characters each push the full path of long.jpg past 255 bytes, as checked
  // after the loop.
  const std::string deep = std::string(120, 'd') + "/" + std::string(120, 'e') + "/";
  std::filesystem::create_directories(folder / deep);
  for (const std::string& name :
       std::vector<std::string>{"with space.jpg", "quote\"d 'x'.jpg", "-dash.jpg", "--two.jpg", "new\nline.jpg",
                                "照片 猫.JPG", deep + "long.jpg"}) {
    const std::string path = (folder / name).string();
    WriteBytes(path, MakeJpeg({.width = 40, .height = 30}));
    // The "--" ends the options, so names that begin with dashes are taken as files.
    const Finished run = Shrink(folder, {"--percent", "50", "--", path});
    EXPECT_EQ(run.status, 0) << name << run.err;
    const std::string output = SuffixedPath(path);
    EXPECT_EQ(run.out, "缩略图生成：" + output + "\n") << name;
    EXPECT_EQ(SizeOf(output), (PictureSize{20, 15})) << name;
  }
  EXPECT_GT((folder / deep / "long.jpg").string().size(), 255u);
  const std::string missing = (folder / "-gone\n\"x\".jpg").string();
  // The error quotes the path exactly as given, with its newline and quote included.
  const Finished run = Shrink(folder, {"--percent", "50", "--", missing});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "Cannot open file \"" + missing + "\". No such file or directory.\n");
}

TEST(AmbrellShrink, TakesAFoldersPicturesAndWithRecursiveItsSubFolders) {
  TemporaryFolder folder;
  namespace fs = std::filesystem;
  const fs::path trip = folder / "trip";
  fs::create_directories(trip / "sub");
  fs::create_directories(trip / ".dot");
  for (const char* name : {"b.jpg", "A10.jpg", "a9.JPG", ".hidden.jpg", "c_s.jpg", "sub/x.jpg", ".dot/y.jpg"})
    WriteBytes(trip / name, MakeJpeg({.width = 40, .height = 30}));
  WriteBytes(trip / "tiny.jpg", MakeJpeg({.width = 10, .height = 10}));
  WriteBytes(trip / "notes.txt", std::vector<uint8_t>{'x'});
  fs::create_directory_symlink("sub", trip / "link");
  const auto line = [&](const std::string& name) { return "缩略图生成：" + (trip / name).string() + "\n"; };
  const std::string refused = "缩略图失败：" + (trip / "tiny.jpg").string() + "只能缩小！\n";

  // With --height 20, the 40 by 30 pictures shrink, while the 10 by 10 tiny.jpg is refused without
  // failing the run. The expected order puts a9 before A10 before b. .hidden.jpg, c_s.jpg,
  // notes.txt and the sub-folders give no line. --dry-run writes nothing, so trip still holds its
  // 10 entries.
  const Finished dry = Shrink(folder, {"--height", "20", "--dry-run", trip.string()});
  EXPECT_EQ(dry.status, 0) << dry.err;
  EXPECT_EQ(dry.out, line("a9_s.JPG") + line("A10_s.jpg") + line("b_s.jpg") + refused);
  EXPECT_EQ(std::distance(fs::directory_iterator(trip), fs::directory_iterator()), 10);

  const Finished flat = Shrink(folder, {"--height", "20", "--jobs", "1", trip.string()});
  EXPECT_EQ(flat.out, dry.out);
  EXPECT_TRUE(fs::exists(trip / "b_s.jpg"));
  // A second run leaves the copies of the first alone.
  const Finished again = Shrink(folder, {"--height", "20", "-r", trip.string()});
  EXPECT_EQ(again.status, 0) << again.err;
  // Besides the first run's lines, only sub/x.jpg is added. .dot is skipped, and link, which
  // points at sub, gives no second x.
  EXPECT_EQ(again.out, line("a9_s.JPG") + line("A10_s.jpg") + line("b_s.jpg") + refused + line("sub/x_s.jpg"));
  EXPECT_FALSE(fs::exists(trip / "b_s_s.jpg"));
  EXPECT_FALSE(fs::exists(trip / ".dot" / "y_s.jpg"));
}

TEST(AmbrellShrink, RejectsBadArguments) {
  TemporaryFolder folder;
  const std::string named = (folder / "a.jpeg").string();
  WriteBytes(named, MakeJpeg({}));
  // Each set must be rejected with status 2 before any file is touched. The sets cover no
  // arguments, no size rule, a percent of 101, a height of 0, a width of 1001, an unknown rule,
  // two rules at once, no files, an unknown option, and 0 jobs. Most of them name a.jpg, which
  // does not exist.
  const std::vector<std::vector<std::string>> bad = {
      {},
      {"a.jpg"},
      {"--percent", "101", "a.jpg"},
      {"--height", "0", "a.jpg"},
      {"--width", "1001", "a.jpg"},
      {"--exact", "100", "a.jpg"},
      {"--percent", "50", "--width", "10", "a.jpg"},
      {"--percent", "50"},
      {"--frobnicate", "a.jpg"},
      {"--percent", "50", named},
      {"--percent", "50", "--jobs", "0", "a.jpg"},
  };
  for (const auto& arguments : bad) {
    const Finished run = Shrink(folder, arguments);
    EXPECT_EQ(run.status, 2) << ::testing::PrintToString(arguments);
    // The message names the program, and nothing is written to stdout.
    EXPECT_NE(run.err.find("ambrell-shrink"), std::string::npos);
    EXPECT_TRUE(run.out.empty());
  }
  // Only the picture written above remains in the folder.
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"a.jpeg"});
  // --help succeeds on its own, prints usage on stdout, and mentions names that already carry _s.
  const Finished help = Shrink(folder, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.starts_with("usage: ambrell-shrink"));
  EXPECT_NE(help.out.find("already carries \"_s\""), std::string::npos);
}

}  // namespace
}  // namespace ambrell
