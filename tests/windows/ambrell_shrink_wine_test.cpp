// ambrell-shrink.exe under Wine: the same pictures, byte for byte, and the same lines as
// the Linux program; Chinese names; the system's error texts; the installer.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "child_process.h"
#include "test_pictures.h"
#include "wine_suite.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::ChildProcess;
using testing_support::ClaimingSize;
using testing_support::CorpusFile;
using testing_support::MakeJpeg;
using testing_support::ReadBytes;
using testing_support::ReadText;
using testing_support::TemporaryFolder;
using testing_support::Wine;
using testing_support::WriteBytes;

// The build supplies AMBRELL_WIN32_DIR and AMBRELL_VERSION, and adjacent string literals join them
// into one path.
constexpr char kShrinkExe[] = AMBRELL_WIN32_DIR "/ambrell-shrink.exe";
constexpr char kSetupExe[] = AMBRELL_WIN32_DIR "/ambrell-" AMBRELL_VERSION "-setup.exe";

// Holds the exit status as WaitFor gives it, which can be empty, and the text each stream
// received.
struct Outcome {
  std::optional<int> status;
  std::string out, err;
};

class AmbrellShrinkOnWine : public testing_support::WineSuite {
 protected:
  // Runs `command` in `folder`, with the Wine prefix's environment.
  static Outcome Run(const std::vector<std::string>& command, const fs::path& folder) {
    // Every Run writes to the same two file names in the suite's folder. Each run is waited for
    // and read before the next one starts.
    const std::string out = (folder_->path() / "run.out").string(), err = (folder_->path() / "run.err").string();
    ChildProcess child(command, wine_->environment(), out, err, folder.string());
    // Each child gets up to five minutes.
    return {child.WaitFor(5min), ReadText(out), ReadText(err)};
  }
  static Outcome OnWine(std::vector<std::string> arguments, const fs::path& folder) {
    return Run(Wine::Command(kShrinkExe, std::move(arguments)), folder);
  }
  static Outcome OnLinux(std::vector<std::string> arguments, const fs::path& folder) {
    // AMBRELL_SHRINK, the native program, goes in front, so both programs receive identical
    // arguments and working folders of the same contents.
    arguments.insert(arguments.begin(), AMBRELL_SHRINK);
    return Run(arguments, folder);
  }
};

// For each rule, both programs shrink copies of the same pictures in separate folders. Their
// statuses, printed lines, every file's bytes and the file counts must all match.
TEST_F(AmbrellShrinkOnWine, WritesTheSameBytesAndLinesAsOnLinux) {
  // The pictures of the corpus and some of the tests' own, several under Chinese names.
  std::vector<std::pair<std::string, std::vector<uint8_t>>> pictures;
  // CorpusFile("") names the corpus folder itself. monkey12.jpg is left out.
  for (const auto& entry : fs::directory_iterator(CorpusFile("")))
    if (entry.path().extension() == ".jpg" && entry.path().filename() != "monkey12.jpg")
      pictures.emplace_back(entry.path().filename().string(), ReadBytes(entry.path()));
  std::vector<uint8_t> truncated = ReadBytes(CorpusFile("testorig.jpg"));
  // This keeps the first half of testorig.jpg, giving a truncated picture under a Chinese name.
  truncated.resize(truncated.size() / 2);
  pictures.insert(pictures.end(), {{"灰度.jpg", MakeJpeg({.width = 333, .height = 250, .space = JCS_GRAYSCALE})},
                                   {"渐进.jpg", MakeJpeg({.width = 400, .height = 300, .progressive = true})},
                                   {"cmyk.jpg", MakeJpeg({.width = 320, .height = 240, .space = JCS_CMYK})},
                                   {"turned.jpg", MakeJpeg({.width = 500, .height = 300, .exifOrientation = 6})},
                                   {"restarts.jpg", MakeJpeg({.width = 640, .height = 480, .restartRows = 1})},
                                   {"截断.jpg", truncated},
                                   {"tall.jpg", ClaimingSize(MakeJpeg({.width = 64, .height = 64}), 64, 30000)}});
  const std::vector<std::vector<std::string>> rules = {
      {"--percent", "37"}, {"--height", "120"}, {"--width", "150"}, {"--exact", "90x70"}, {"--bound", "200x160"}};
  for (const auto& rule : rules) {
    const fs::path linux = folder_->path() / "linux", windows = folder_->path() / "windows";
    std::vector<std::string> arguments = rule;
    for (const fs::path& where : {linux, windows}) {
      // Both folders are emptied and refilled for every rule, so no output of an earlier rule is
      // compared again.
      fs::remove_all(where);
      fs::create_directories(where);
      for (const auto& [name, bytes] : pictures) WriteBytes(where / name, bytes);
    }
    for (const auto& [name, bytes] : pictures) arguments.push_back(name);
    const Outcome expected = OnLinux(arguments, linux);
    const Outcome got = OnWine(arguments, windows);
    // The Linux run is the reference, so its failure aborts the test.
    ASSERT_EQ(expected.status, 0) << expected.err;
    EXPECT_EQ(got.status, 0) << rule[0] << ": " << got.err;
    EXPECT_EQ(got.out, expected.out) << rule[0];
    // Walking the Linux folder compares inputs as well as outputs. The count check catches any
    // file that exists only on the Windows side.
    for (const auto& entry : fs::directory_iterator(linux))
      EXPECT_TRUE(ReadBytes(entry.path()) == ReadBytes(windows / entry.path().filename()))
          << rule[0] << " " << entry.path().filename();
    EXPECT_EQ(std::distance(fs::directory_iterator(linux), fs::directory_iterator()),
              std::distance(fs::directory_iterator(windows), fs::directory_iterator()));
  }
}

TEST_F(AmbrellShrinkOnWine, FailsWithTheSystemsTextsAndStatuses) {
  const fs::path where = folder_->path() / "failures";
  fs::create_directories(where);
  WriteBytes(where / "a.jpg", MakeJpeg({.width = 300, .height = 200}));
  WriteBytes(where / "a_s.jpg", std::vector<uint8_t>{1, 2, 3});
  // Making a_s.jpg read-only (0444) makes writing a.jpg's shrunk copy fail with the system's
  // "Access denied" text.
  fs::permissions(where / "a_s.jpg", fs::perms(0444));
  const struct {
    std::vector<std::string> arguments;
    int status;
    std::string err;
  } cases[] = {
      {{"--percent", "50", "a.jpg"}, 1, "Cannot create file \"a_s.jpg\". Access denied.\n"},
      {{"--percent", "50", "missing.jpg"}, 1, "Cannot open file \"missing.jpg\". File not found.\n"},
      {{"--percent", "500", "a.jpg"}, 2, ""},
      {{"a.jpg"}, 2, ""},
  };
  for (const auto& c : cases) {
    const Outcome outcome = OnWine(c.arguments, where);
    EXPECT_EQ(outcome.status, c.status) << c.arguments[0];
    if (c.status == 1) {
      EXPECT_EQ(outcome.err, c.err);
    } else {
      EXPECT_TRUE(outcome.err.starts_with("usage: ambrell-shrink ")) << outcome.err;
    }
  }
  // The read-only file keeps its three bytes, and nothing new appears: the folder still holds only
  // the two files.
  EXPECT_EQ(ReadBytes(where / "a_s.jpg"), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(std::distance(fs::directory_iterator(where), fs::directory_iterator()), 2);
}

TEST_F(AmbrellShrinkOnWine, ShrinksUnderPathsLongerThanWindowsOnceAllowed) {
  fs::path deep = folder_->path() / "long";
  while (deep.string().size() < 400) deep /= std::string(60, 'd');
  fs::create_directories(deep);
  WriteBytes(deep / "p.jpg", MakeJpeg({.width = 300, .height = 200}));
  // The picture is passed as a full Windows path.
  const Outcome outcome = OnWine({"--percent", "50", Wine::WindowsPath(deep / "p.jpg")}, folder_->path());
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_TRUE(fs::exists(deep / "p_s.jpg"));
}

TEST_F(AmbrellShrinkOnWine, PutsTheSuffixIntoTheFileNameOnly) {
  const fs::path where = folder_->path() / "suffix";
  fs::create_directories(where / "a.jpg.d");
  WriteBytes(where / "a.jpg.d" / "b.jpg", MakeJpeg({.width = 300, .height = 200}));
  // The folder's name contains ".jpg", so the suffix must go into b.jpg's own name only, giving
  // a.jpg.d\b_s.jpg.
  const Outcome outcome = OnWine({"--percent", "50", "a.jpg.d\\b.jpg"}, where);
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.out, "缩略图生成：a.jpg.d\\b_s.jpg\n");
  EXPECT_TRUE(fs::exists(where / "a.jpg.d" / "b_s.jpg"));
}

TEST_F(AmbrellShrinkOnWine, TheInstallerInstallsSilentlyAndItsUninstallerRemovesEverything) {
  const fs::path installed = wine_->prefix() / "drive_c" / "Program Files" / "ambrell";
  // /S runs the installer without any dialogs.
  ASSERT_EQ(Run(Wine::Command(kSetupExe, {"/S"}), folder_->path()).status, 0);
  EXPECT_TRUE(fs::exists(installed / "ambrell.exe"));
  EXPECT_TRUE(fs::exists(installed / "kestrin.exe"));
  const fs::path startMenu =
      wine_->prefix() / "drive_c" / "ProgramData" / "Microsoft" / "Windows" / "Start Menu" / "Programs" / "ambrell";
  EXPECT_TRUE(fs::exists(startMenu / "Morvane.lnk"));
  EXPECT_TRUE(fs::exists(installed / "uninstall.exe"));
  // Running the installed copy with --help checks that it starts and prints its usage.
  const Outcome help = Run(Wine::Command((installed / "ambrell-shrink.exe").string(), {"--help"}), folder_->path());
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.starts_with("usage: ambrell-shrink ")) << help.out;
  const std::string key = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\ambrell";
  // reg query exits with 0 only when the key or value exists.
  const Outcome listed = Run(Wine::Command("reg", {"query", key, "/v", "UninstallString"}), folder_->path());
  EXPECT_EQ(listed.status, 0);
  EXPECT_NE(listed.out.find("uninstall.exe"), std::string::npos) << listed.out;
  // Explorer offers the window for folders and pictures.
  const std::vector<std::string> verbs = {"HKCR\\Directory\\shell\\ambrell\\command",
                                          "HKCR\\SystemFileAssociations\\.jpg\\shell\\ambrell\\command"};
  for (const std::string& verb : verbs) {
    const Outcome command = Run(Wine::Command("reg", {"query", verb}), folder_->path());
    EXPECT_EQ(command.status, 0) << verb;
    // Each Explorer verb must run the installed window with the clicked item as the quoted "%1".
    EXPECT_NE(command.out.find("ambrell.exe\" \"%1\""), std::string::npos) << command.out;
  }

  // The uninstaller hands its work to a copy of itself outside the folder, which removes
  // the folder at the end.
  ASSERT_EQ(Run(Wine::Command((installed / "uninstall.exe").string(), {"/S"}), folder_->path()).status, 0);
  // The uninstaller's copy finishes after the process that was run has exited, so the folder is
  // polled every 50 ms for up to two minutes.
  const auto deadline = std::chrono::steady_clock::now() + 2min;
  while (fs::exists(installed) && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(fs::exists(installed));
  EXPECT_FALSE(fs::exists(startMenu));
  // Once everything is removed, querying the uninstall key must fail.
  EXPECT_NE(Run(Wine::Command("reg", {"query", key}), folder_->path()).status, 0);
  for (const std::string& verb : verbs)
    EXPECT_NE(Run(Wine::Command("reg", {"query", verb}), folder_->path()).status, 0);
}

}  // namespace
