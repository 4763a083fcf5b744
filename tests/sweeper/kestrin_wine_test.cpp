// The real kestrin.exe under Wine on a private X server, against a Windows stand-in for the
// task bar that records the mouse moves and the repaint it receives.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "child_process.h"
#include "test_pictures.h"
#include "xvfb.h"

namespace {

using namespace std::chrono_literals;
using testing_support::ChildProcess;
using testing_support::ReadText;
using testing_support::TemporaryFolder;
using testing_support::WaitForText;
using testing_support::Xvfb;

constexpr char kWine[] = "/usr/lib/wine/wine64";
constexpr char kWineServer[] = "/usr/lib/wine/wineserver64";

// The stand-in's notification area: 700,704 to 800,744 on the screen; 16 by 16 cells.
std::vector<std::string> SweepPositions() {
  std::vector<std::string> positions;
  for (int row = 0; row <= 2; ++row)
    for (int column = 0; column <= 6; ++column)
      positions.push_back("move " + std::to_string(700 + 16 * column) + " " + std::to_string(704 + 16 * row));
  return positions;
}

std::string WindowsPath(const std::filesystem::path& path) {
  std::string windows = "Z:" + path.string();
  std::replace(windows.begin(), windows.end(), '/', '\\');
  return windows;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class KestrinOnWine : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new TemporaryFolder;
    xvfb_ = new Xvfb(folder_->path().string());
    environment_ = {xvfb_->DisplayVariable(), "WINEPREFIX=" + (folder_->path() / "prefix").string(), "WINEDEBUG=-all",
                    "WINEDLLOVERRIDES=mscoree,mshtml="};
    ChildProcess boot({kWine, "wineboot", "--init"}, environment_, Path("boot.out"), Path("boot.err"));
    ASSERT_EQ(boot.WaitFor(180s), 0) << ReadText(Path("boot.err"));
  }
  static void TearDownTestSuite() {
    ChildProcess({kWineServer, "-k"}, environment_, "/dev/null", "/dev/null").WaitFor(20s);
    delete xvfb_;
    delete folder_;
  }
  static std::string Path(const std::string& name) { return (folder_->path() / name).string(); }

  struct Outcome {
    std::optional<int> status;
    std::chrono::duration<double> took;
  };
  Outcome RunKestrin() {
    const auto start = std::chrono::steady_clock::now();
    ChildProcess kestrin({kWine, KESTRIN_EXE}, environment_, Path("kestrin.out"), Path("kestrin.err"));
    Outcome outcome;
    outcome.status = kestrin.WaitFor(60s);
    outcome.took = std::chrono::steady_clock::now() - start;
    return outcome;
  }

  static TemporaryFolder* folder_;
  static Xvfb* xvfb_;
  static std::vector<std::string> environment_;
};

TemporaryFolder* KestrinOnWine::folder_;
Xvfb* KestrinOnWine::xvfb_;
std::vector<std::string> KestrinOnWine::environment_;

TEST_F(KestrinOnWine, SweepsTheNotificationAreaRestoresThePointerRepaintsAndExits) {
  const std::string log = Path("tray.log"), stop = Path("stop");
  ChildProcess tray({kWine, TRAY_WINDOW_EXE, WindowsPath(log), WindowsPath(stop)}, environment_, Path("tray.out"),
                    Path("tray.err"));
  ASSERT_TRUE(WaitForText(log, "ready\n", 60s)) << ReadText(Path("tray.err")) << ReadText(log);
  const Outcome outcome = RunKestrin();
  EXPECT_EQ(outcome.status, 0);
  EXPECT_GE(outcome.took, 0.9s);
  std::ofstream(stop).put('\n');
  ASSERT_TRUE(WaitForText(log, "pointer", 20s));
  tray.WaitFor(10s);

  std::vector<std::string> lines = Lines(ReadText(log));
  lines.erase(lines.begin(), std::find(lines.begin(), lines.end(), "ready") + 1);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "pointer 5 7");
  lines.pop_back();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "repaint");
  lines.pop_back();
  // Wine, like Windows, merges the moves a window has not yet taken into the latest one, and
  // also passes on the X server's late echoes of earlier ones: which cells a window hears of,
  // and in what order, is not fixed (the order itself is SweepTray's, tested on its own).
  // Every move it hears of is a cell of the sweep, and it hears of several.
  const std::vector<std::string> positions = SweepPositions();
  for (const std::string& line : lines)
    EXPECT_NE(std::find(positions.begin(), positions.end(), line), positions.end()) << line << " is not a cell";
  EXPECT_GE(std::set<std::string>(lines.begin(), lines.end()).size(), 3u);
}

TEST_F(KestrinOnWine, WithoutATaskBarMovesNothingAndExits) {
  // The X11 stand-in, without a tray of its own, records every move of the pointer.
  ChildProcess watcher({TRAY_STAND_IN, "--no-tray", "5", "7"}, {environment_[0]}, Path("watch.out"), Path("watch.err"));
  ASSERT_TRUE(WaitForText(Path("watch.out"), "ready\n", 10s)) << ReadText(Path("watch.err"));
  const Outcome outcome = RunKestrin();
  EXPECT_EQ(outcome.status, 0);
  EXPECT_GE(outcome.took, 0.9s);
  watcher.Kill();
  watcher.WaitFor(5s);
  EXPECT_EQ(Lines(ReadText(Path("watch.out"))), std::vector<std::string>{"ready"});
}

}  // namespace
