// ambrell-shrink against hostile files and folders: the work stays bounded by the data, the
// memory within its budget, and no file is replaced but a regular one, as `cp -p` would.
// Each run is bounded by processor time and address space, never by the clock.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "child_process.h"
#include "shrink_picture.h"
#include "test_pictures.h"

namespace ambrell {
namespace {

namespace fs = std::filesystem;
using testing_support::ChildProcess;
using testing_support::ClaimingSize;
using testing_support::MakeJpeg;
using testing_support::ReadBytes;
using testing_support::ReadText;
using testing_support::TemporaryFolder;
using testing_support::WriteBytes;

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer reserves terabytes of address space, and more than doubles the
// memory and the processor time taken.
constexpr bool kLimitAddressSpace = false;
constexpr long kMemoryFactor = 3;
constexpr int kCpuFactor = 3;
#else
constexpr bool kLimitAddressSpace = true;
constexpr long kMemoryFactor = 1;
constexpr int kCpuFactor = 1;
#endif

constexpr int kBudgetMegabytes = 256;
// Room for the program, its threads' stacks and the allocator's arenas.
constexpr int kAddressSpaceMegabytes = kBudgetMegabytes + 768;
constexpr long kBoundedKilobytes = (kBudgetMegabytes + 64) * 1024L * kMemoryFactor;

struct Outcome {
  std::optional<int> status;
  std::string out, err;
  long peakKilobytes = 0;
};

class HostileFiles : public ::testing::Test {
 protected:
  // Runs ambrell-shrink with a budget of `budgetMegabytes` under `cpuSeconds` of processor
  // time and the address space the budget allows.
  Outcome Shrink(std::vector<std::string> arguments, int cpuSeconds = 20, int budgetMegabytes = kBudgetMegabytes) {
    std::string limits = "ulimit -t " + std::to_string(cpuSeconds * kCpuFactor) + ";";
    if (kLimitAddressSpace) limits += " ulimit -v " + std::to_string(kAddressSpaceMegabytes * 1024) + ";";
    // GNU time reports the peak memory of the program it starts itself; a program this test
    // started would count the test's own.
    arguments.insert(arguments.begin(),
                     {"/usr/bin/time", "--format=%M", "--output=" + Path("peak"), "/bin/sh", "-c",
                      limits + " exec \"$0\" \"$@\"", AMBRELL_SHRINK, "--memory", std::to_string(budgetMegabytes)});
    ChildProcess shrink(arguments, {}, Path("out"), Path("err"));
    Outcome outcome;
    outcome.status = shrink.WaitFor(std::chrono::minutes(5));
    outcome.out = ReadText(Path("out"));
    outcome.err = ReadText(Path("err"));
    const std::string peak = ReadText(Path("peak"));
    outcome.peakKilobytes = std::stol(peak.substr(peak.find_first_of("0123456789")));
    fs::remove(folder / "peak");
    return outcome;
  }
  std::string Path(const std::string& name) const { return (folder / name).string(); }
  std::string Place(const std::string& name, const std::vector<uint8_t>& bytes) {
    WriteBytes(folder / name, bytes);
    return Path(name);
  }

  TemporaryFolder folder;
};

// The picture without its end marker, followed by a marker that ends the data for good.
std::vector<uint8_t> EndingIn(std::vector<uint8_t> jpeg, std::vector<uint8_t> marker) {
  jpeg.resize(jpeg.size() - 2);
  jpeg.insert(jpeg.end(), marker.begin(), marker.end());
  return jpeg;
}

// A progressive picture whose smallest scan comes again `copies` times before its end.
std::vector<uint8_t> WithRepeatedScan(const std::vector<uint8_t>& jpeg, int copies) {
  std::vector<size_t> scans;
  for (size_t i = 0; i + 1 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) scans.push_back(i);
  scans.push_back(jpeg.size() - 2);
  size_t smallest = 0;
  for (size_t k = 1; k + 1 < scans.size(); ++k)
    if (scans[k + 1] - scans[k] < scans[smallest + 1] - scans[smallest]) smallest = k;
  std::vector<uint8_t> flooded(jpeg.begin(), jpeg.end() - 2);
  for (int i = 0; i < copies; ++i)
    flooded.insert(flooded.end(), jpeg.begin() + long(scans[smallest]), jpeg.begin() + long(scans[smallest + 1]));
  flooded.insert(flooded.end(), {0xFF, 0xD9});
  return flooded;
}

TEST_F(HostileFiles, DeclaredSizesBeyondTheDataAreRefusedAsDamaged) {
  const struct {
    const char* name;
    std::vector<uint8_t> picture;
    std::vector<std::string> rule;
    int copies;
    std::string declared;
  } cases[] = {
      {"turned",
       ClaimingSize(MakeJpeg({.width = 16, .height = 16, .exifOrientation = 6}), 65500, 65500),
       {"--percent", "100"},
       1,
       "65500×65500"},
      {"turned, half",
       ClaimingSize(MakeJpeg({.width = 16, .height = 16, .exifOrientation = 6}), 65500, 65500),
       {"--percent", "50"},
       1,
       "65500×65500"},
      {"progressive, four at once",
       ClaimingSize(MakeJpeg({.width = 64, .height = 64, .progressive = true}), 12800, 12800),
       {"--percent", "10"},
       4,
       "12800×12800"},
      {"grey",
       ClaimingSize(MakeJpeg({.width = 16, .height = 16, .space = JCS_GRAYSCALE}), 65500, 65500),
       {"--percent", "1"},
       1,
       "65500×65500"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments = c.rule;
    for (int i = 0; i < c.copies; ++i) arguments.push_back(Place("p" + std::to_string(i) + ".jpg", c.picture));
    const Outcome outcome = Shrink(arguments, 5);
    EXPECT_EQ(outcome.status, 1) << c.name;
    EXPECT_TRUE(outcome.err.starts_with("Damaged picture \"" + Path("p0.jpg") + "\". It declares " + c.declared +
                                        " pixels but holds data for at most "))
        << c.name << ": " << outcome.err;
    EXPECT_LT(outcome.peakKilobytes, kBoundedKilobytes) << c.name;
    EXPECT_FALSE(fs::exists(folder / "p0_s.jpg")) << c.name;
  }
}

TEST_F(HostileFiles, HugeSizesWithTheirDataEndingEarlyCostOnlyTheirData) {
  const std::vector<uint8_t> colour = MakeJpeg({.width = 2400, .height = 2400});
  const std::vector<uint8_t> grey = MakeJpeg({.width = 3000, .height = 3000, .space = JCS_GRAYSCALE});
  const struct {
    const char* name;
    std::vector<uint8_t> picture;
  } cases[] = {
      {"colour, cut short", ClaimingSize(colour, 65500, 65500)},
      {"colour, ending in a restart marker", EndingIn(ClaimingSize(colour, 65500, 65500), {0xFF, 0xD0})},
      {"colour, ending in a comment", EndingIn(ClaimingSize(colour, 65500, 65500), {0xFF, 0xFE, 0, 4, 'h', 'i'})},
      {"grey, cut short", ClaimingSize(grey, 65500, 65500)},
  };
  for (const auto& c : cases) {
    const Outcome outcome = Shrink({"--percent", "1", Place("huge.jpg", c.picture)});
    EXPECT_EQ(outcome.status, 0) << c.name << ": " << outcome.err;
    EXPECT_EQ(outcome.out, "缩略图生成：" + Path("huge_s.jpg") + "\n") << c.name;
    EXPECT_LT(outcome.peakKilobytes, kBoundedKilobytes) << c.name;
  }
}

TEST_F(HostileFiles, AFloodOfScansIsRefusedAsDamaged) {
  const std::string flood =
      Place("flood.jpg", WithRepeatedScan(MakeJpeg({.width = 1000, .height = 1000, .progressive = true}), 20000));
  const Outcome outcome = Shrink({"--percent", "50", flood}, 10);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err, "Damaged picture \"" + flood + "\". It has more than 500 scans.\n");
}

TEST_F(HostileFiles, PicturesNeedingMoreThanTheBudgetFailSayingSo) {
  // The coefficients of a progressive 4000 by 3000 picture: 500 by 376 blocks of 128 bytes
  // for the luminance, 250 by 188 for each colour; 36 096 000 bytes in all.
  const std::string big = Place("big.jpg", MakeJpeg({.width = 4000, .height = 3000, .progressive = true}));
  const Outcome outcome = Shrink({"--percent", "50", big}, 20, 32);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err,
            "Not enough memory for picture \"" + big + "\". It needs 35 MB, more than the memory budget of 32 MB.\n");
  EXPECT_LT(outcome.peakKilobytes, kBoundedKilobytes);
}

TEST_F(HostileFiles, OnlyRegularFilesAreRead) {
  ASSERT_EQ(mkfifo(Path("fifo.jpg").c_str(), 0644), 0);
  fs::create_symlink("/dev/zero", folder / "zero.jpg");
  // (A folder given stands for its pictures; the core refuses one as a picture.)
  const struct {
    const char* name;
    const char* reason;
  } cases[] = {{"fifo.jpg", "Not a regular file"}, {"zero.jpg", "Not a regular file"}};
  for (const auto& c : cases) {
    const Outcome outcome = Shrink({"--percent", "50", Path(c.name)}, 5);
    EXPECT_EQ(outcome.status, 1) << c.name;
    EXPECT_EQ(outcome.err, "Cannot open file \"" + Path(c.name) + "\". " + c.reason + ".\n");
  }
}

TEST_F(HostileFiles, AFileIsReadOnlyAsFarAsItReachedWhenOpened) {
  const std::vector<uint8_t> picture = MakeJpeg({.width = 300, .height = 200});
  const std::vector<uint8_t> expected = *ShrinkJpeg(picture, {ShrinkMode::Percent, 50, 0, 0});
  // Three gigabytes of nothing after the picture, and a picture that grows while it is read.
  const std::string sparse = Place("sparse.jpg", picture);
  ASSERT_EQ(truncate(sparse.c_str(), 3L << 30), 0);
  const std::string growing = Place("growing.jpg", picture);
  ChildProcess appender({"/bin/sh", "-c", "ulimit -f 100000; exec cat /dev/zero >> \"$0\"", growing}, {}, "/dev/null",
                        "/dev/null");
  const Outcome outcome = Shrink({"--percent", "50", sparse, growing});
  appender.Kill();
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(ReadBytes(folder / "sparse_s.jpg"), expected);
  EXPECT_EQ(ReadBytes(folder / "growing_s.jpg"), expected);
  EXPECT_LT(outcome.peakKilobytes, kBoundedKilobytes);
}

TEST_F(HostileFiles, TheFirstErrorStopsTheBatchAtOnce) {
  // A picture whose data goes on for three gigabytes: decoding it all takes minutes.
  std::vector<uint8_t> endless = ClaimingSize(MakeJpeg({.width = 64, .height = 64}), 65500, 65500);
  endless.resize(endless.size() - 2);
  const std::string slow = Place("slow.jpg", endless);
  ASSERT_EQ(truncate(slow.c_str(), 3L << 30), 0);
  const std::string bad = Place("bad.jpg", {'b', 'a', 'd'});
  const Outcome outcome = Shrink({"--percent", "50", bad, slow}, 10);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err, "JPEG error #53.\n");
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"bad.jpg", "err", "out", "slow.jpg"}));
}

TEST_F(HostileFiles, OnlyRegularFilesAreReplacedAndLinksOfOthersInStickyFoldersAreNotFollowed) {
  const std::vector<uint8_t> picture = MakeJpeg({.width = 300, .height = 200});
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0644), 0);
  fs::create_symlink("/dev/null", folder / "null_s.jpg");
  fs::create_symlink(Path("fifo"), folder / "fifo_s.jpg");
  const struct {
    const char* source;
    const char* output;
    const char* reason;
  } cases[] = {{"null.jpg", "null_s.jpg", "Not a regular file"}, {"fifo.jpg", "fifo_s.jpg", "Not a regular file"}};
  for (const auto& c : cases) {
    const Outcome outcome = Shrink({"--percent", "50", Place(c.source, picture)}, 5);
    EXPECT_EQ(outcome.status, 1) << c.source;
    EXPECT_EQ(outcome.err, "Cannot create file \"" + Path(c.output) + "\". " + c.reason + ".\n");
  }
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  EXPECT_TRUE(fs::is_fifo(folder / "fifo"));

  if (geteuid() != 0) GTEST_SKIP() << "planting another user's link needs root";
  // Another user's link in a sticky world-writable folder, to a file only root may read.
  const passwd* nobody = getpwnam("nobody");
  ASSERT_TRUE(nobody);
  const std::vector<uint8_t> secret = {'s', 'e', 'c', 'r', 'e', 't'};
  WriteBytes(folder / "secret", secret);
  fs::permissions(folder / "secret", fs::perms(0600));
  fs::create_directory(folder / "shared");
  fs::permissions(folder / "shared", fs::perms(01777));
  const std::string planted = Path("shared/p_s.jpg");
  fs::create_symlink(Path("secret"), planted);
  ASSERT_EQ(lchown(planted.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  const Outcome outcome = Shrink({"--percent", "50", Place("shared/p.jpg", picture)}, 5);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err,
            "Cannot create file \"" + planted +
                "\". A symbolic link of another user in a sticky world-writable folder is not followed.\n");
  EXPECT_EQ(ReadBytes(folder / "secret"), secret);
}

TEST_F(HostileFiles, AReplacedFileKeepsWhatCpPreservesAndNeverGainsPrivilege) {
  if (geteuid() != 0) GTEST_SKIP() << "owners of other users need root";
  const passwd* nobody = getpwnam("nobody");
  ASSERT_TRUE(nobody);
  const std::string picture = Place("p.jpg", MakeJpeg({.width = 300, .height = 200}));
  ASSERT_EQ(chown(picture.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  ASSERT_EQ(chmod(picture.c_str(), 04751), 0);
  ASSERT_EQ(setxattr(picture.c_str(), "user.tag", "kept", 4, 0), 0);
  Outcome outcome = Shrink({"--percent", "50", "--overwrite", picture}, 5);
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  struct stat status {};
  ASSERT_EQ(stat(picture.c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, nobody->pw_uid);
  EXPECT_EQ(status.st_gid, nobody->pw_gid);
  EXPECT_EQ(status.st_mode & 07777, 04751u);
  char tag[8] = {};
  EXPECT_EQ(getxattr(picture.c_str(), "user.tag", tag, sizeof tag), 4);
  EXPECT_STREQ(tag, "kept");

  // Someone who may replace a file but not own it as its owner did gets no set-uid file.
  fs::permissions(folder.path(), fs::perms(0777));
  ASSERT_EQ(chown(picture.c_str(), 0, 0), 0);
  ASSERT_EQ(chmod(picture.c_str(), 04755), 0);
  const std::string script = "exec setpriv --reuid=nobody --regid=nogroup --clear-groups \"$0\" \"$@\"";
  ChildProcess asNobody({"/bin/sh", "-c", script, AMBRELL_SHRINK, "--percent", "50", "--overwrite", picture}, {},
                        Path("out"), Path("err"));
  ASSERT_EQ(asNobody.WaitFor(std::chrono::minutes(2)), 0) << ReadText(Path("err"));
  ASSERT_EQ(stat(picture.c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, nobody->pw_uid);
  EXPECT_EQ(status.st_mode & 07777, 0755u);
}

TEST_F(HostileFiles, OutputsUnderVeryLongFolderPathsAreCreatedAndReplaced) {
  for (const size_t length : {4000, 6000}) {
    // Made one folder at a time: the whole path may be longer than one system call takes.
    fs::path deep = folder.path();
    const fs::path start = fs::current_path();
    fs::current_path(folder.path());
    while (deep.string().size() < length) {
      const std::string name(std::min<size_t>(200, length - deep.string().size()), 'd');
      fs::create_directory(name);
      fs::current_path(name);
      deep /= name;
    }
    WriteBytes("p.jpg", MakeJpeg({.width = 300, .height = 200}));
    fs::current_path(start);
    const std::string picture = (deep / "p.jpg").string();
    for (const char* naming : {"--percent", "--overwrite"}) {
      std::vector<std::string> arguments = {"--percent", "50", picture};
      if (std::string(naming) == "--overwrite") arguments.insert(arguments.begin(), "--overwrite");
      const Outcome outcome = Shrink(arguments, 5);
      EXPECT_EQ(outcome.status, 0) << length << " " << naming << ": " << outcome.err;
    }
    // rm removes folder by folder too, where the folder's own removal would give up.
    ChildProcess({"rm", "-rf", (folder / "d").string() + std::string(199, 'd')}, {}, "/dev/null", "/dev/null")
        .WaitFor(std::chrono::minutes(1));
  }
}

}  // namespace
}  // namespace ambrell
