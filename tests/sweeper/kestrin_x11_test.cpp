// The real kestrin on a real X server, against a tray stand-in that records what it sees.
#include <gtest/gtest.h>

#include <chrono>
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

// The stand-in's tray occupies 700,904 to 800,944 on the root window.
constexpr int kTrayLeft = 700, kTrayTop = 904;

// Each test gets its own folder and X server. The tray program is started per test with the
// pointer parked at 5,7, which is where kestrin must put it back.
class KestrinOnX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    xvfb_ = std::make_unique<Xvfb>(folder_.path().string());
    display_ = xvfb_->DisplayVariable();
  }

  std::string Path(const std::string& name) const { return (folder_ / name).string(); }

  // The tray is started with only DISPLAY changed. The ASSERT inside this helper ends only the
  // helper, not the test.
  void StartTray(std::vector<std::string> options) {
    options.insert(options.begin(), TRAY_STAND_IN);
    options.push_back("5");
    options.push_back("7");
    tray_ =
        std::make_unique<ChildProcess>(options, std::vector<std::string>{display_}, Path("tray.out"), Path("tray.err"));
    ASSERT_TRUE(WaitForText(Path("tray.out"), "ready\n", 10s)) << ReadText(Path("tray.err"));
  }

  struct Outcome {
    std::optional<int> status;
    std::chrono::duration<double> took;
    std::string err;
  };

  // `environment` holds changes to this process's environment. {display_} sets DISPLAY, and a bare
  // "DISPLAY" removes it. The measured time includes starting the process.
  Outcome RunKestrin(std::vector<std::string> environment) {
    const auto start = std::chrono::steady_clock::now();
    ChildProcess kestrin({KESTRIN}, environment, Path("kestrin.out"), Path("kestrin.err"));
    Outcome outcome;
    outcome.status = kestrin.WaitFor(20s);
    outcome.took = std::chrono::steady_clock::now() - start;
    outcome.err = ReadText(Path("kestrin.err"));
    return outcome;
  }

  // What the stand-in saw up to now: it is told to end, and has seen everything that
  // happened before once it says so.
  std::vector<std::string> TrayLines() {
    EXPECT_EQ(ChildProcess({TRAY_STAND_IN, "--end"}, {display_}, "/dev/null", "/dev/null").WaitFor(20s), 0);
    EXPECT_EQ(tray_->WaitFor(20s), 0);
    std::vector<std::string> lines;
    std::istringstream text(ReadText(Path("tray.out")));
    for (std::string line; std::getline(text, line);)
      if (line != "ready") lines.push_back(line);
    // The tray program's output must end with "end", which is then dropped along with "ready".
    EXPECT_FALSE(lines.empty() || lines.back() != "end") << "the stand-in did not end";
    if (!lines.empty()) lines.pop_back();
    return lines;
  }

  // Members are destroyed in reverse order: the tray process first, then the X server, then the
  // folder holding their files.
  TemporaryFolder folder_;
  std::unique_ptr<Xvfb> xvfb_;
  std::unique_ptr<ChildProcess> tray_;
  std::string display_;
};

std::string Move(int x, int y) { return "move " + std::to_string(x) + " " + std::to_string(y); }

TEST_F(KestrinOnX11, SweepsEveryCellRestoresThePointerRepaintsAndExits) {
  StartTray({});
  // Forces Qt's X11 platform plugin.
  const Outcome outcome = RunKestrin({display_, "QT_QPA_PLATFORM=xcb"});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_GE(outcome.took, 0.9s);
  EXPECT_LE(outcome.took, 10s);

  // Seven columns by three rows at 16-pixel steps from 700,904 are expected, followed by the
  // pointer back at 5,7 and one repaint.
  std::vector<std::string> expected;
  for (int row = 0; row <= 2; ++row)
    for (int column = 0; column <= 6; ++column) expected.push_back(Move(kTrayLeft + 16 * column, kTrayTop + 16 * row));
  expected.push_back(Move(5, 7));
  expected.push_back("expose");
  EXPECT_EQ(TrayLines(), expected);
}

// With an icon size of 40, the expected cells are 40 pixels apart: x at 700, 740 and 780, and y at
// 904 and 944.
TEST_F(KestrinOnX11, UsesTheTraysIconSize) {
  StartTray({"--icon-size", "40"});
  EXPECT_EQ(RunKestrin({display_}).status, 0);
  EXPECT_EQ(TrayLines(), (std::vector<std::string>{Move(700, 904), Move(740, 904), Move(780, 904), Move(700, 944),
                                                   Move(740, 944), Move(780, 944), Move(5, 7), "expose"}));
}

TEST_F(KestrinOnX11, WithoutATrayTouchesNothingAndStillExits) {
  StartTray({"--no-tray"});
  const Outcome outcome = RunKestrin({display_});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_GE(outcome.took, 0.9s);
  EXPECT_TRUE(TrayLines().empty());
}

// The only event expected is a top-level window titled "kestrin" being mapped.
TEST_F(KestrinOnX11, AZeroIconSizeShowsTheErrorBoxAndStillExits) {
  StartTray({"--icon-size", "0"});
  const Outcome outcome = RunKestrin({display_});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_LE(outcome.took, 10s);
  EXPECT_EQ(TrayLines(), std::vector<std::string>{"map kestrin"});
}

// The bare "DISPLAY" change unsets the variable, so kestrin must exit with 1 within 5 s and
// explain why on standard error.
TEST_F(KestrinOnX11, WithoutADisplayExitsAtOnceSayingWhy) {
  const Outcome outcome = RunKestrin({"DISPLAY"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_LT(outcome.took, 5s);
  EXPECT_NE(outcome.err.find("kestrin: cannot connect to the X display"), std::string::npos) << outcome.err;
}

}  // namespace
