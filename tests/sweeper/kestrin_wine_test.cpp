// The real kestrin.exe under Wine on a private X server, against a Windows stand-in for the
// task bar that records the mouse moves and the repaint it receives.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "child_process.h"
#include "test_pictures.h"
#include "wine_suite.h"

namespace {

using namespace std::chrono_literals;
using testing_support::ChildProcess;
using testing_support::Lines;
using testing_support::ReadText;
using testing_support::TemporaryFolder;
using testing_support::WaitForText;
using testing_support::Wine;

// The stand-in's notification area: 700,704 to 800,744 on the screen; 16 by 16 cells.
std::vector<std::string> SweepPositions() {
  std::vector<std::string> positions;
  for (int row = 0; row <= 2; ++row)
    for (int column = 0; column <= 6; ++column)
      positions.push_back("move " + std::to_string(700 + 16 * column) + " " + std::to_string(704 + 16 * row));
  return positions;
}

class KestrinOnWine : public testing_support::WineSuite {
 protected:
  struct Outcome {
    std::optional<int> status;
    std::chrono::duration<double> took;
  };
  static Outcome WaitForExit(ChildProcess& kestrin, std::chrono::steady_clock::time_point start) {
    Outcome outcome;
    outcome.status = kestrin.WaitFor(60s);
    outcome.took = std::chrono::steady_clock::now() - start;
    return outcome;
  }
  static std::unique_ptr<ChildProcess> StartKestrin() {
    return std::make_unique<ChildProcess>(Wine::Command(KESTRIN_EXE), wine_->environment(), Path("kestrin.out"),
                                          Path("kestrin.err"));
  }
  // Where the X server has the pointer now.
  static std::string PointerOnTheServer() {
    ChildProcess query({TRAY_STAND_IN, "--pointer"}, {wine_->display()}, Path("pointer.out"), Path("pointer.err"));
    EXPECT_EQ(query.WaitFor(20s), 0) << ReadText(Path("pointer.err"));
    const std::string text = ReadText(Path("pointer.out"));
    return text.substr(0, text.find('\n'));
  }
};

TEST_F(KestrinOnWine, SweepsTheNotificationAreaRestoresThePointerRepaintsAndExits) {
  const std::string log = Path("tray.log"), held = Path("held"), stop = Path("stop");
  ChildProcess tray(
      Wine::Command(TRAY_WINDOW_EXE, {Wine::WindowsPath(log), Wine::WindowsPath(held), Wine::WindowsPath(stop)}),
      wine_->environment(), Path("tray.out"), Path("tray.err"));
  ASSERT_TRUE(WaitForText(log, "ready\n", 60s)) << ReadText(Path("tray.err")) << ReadText(log);
  const auto start = std::chrono::steady_clock::now();
  const std::unique_ptr<ChildProcess> kestrin = StartKestrin();
  // The stand-in holds the repaint while the test looks at the pointer: kestrin must have
  // put it back before asking for the repaint.
  ASSERT_TRUE(WaitForText(log, "repaint\n", 60s)) << ReadText(log);
  EXPECT_EQ(PointerOnTheServer(), "5 7");
  std::ofstream(held).put('\n');
  const Outcome outcome = WaitForExit(*kestrin, start);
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
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "repaint"), 1) << ReadText(log);
  std::erase(lines, "repaint");
  // Wine, like Windows, merges the moves a window has not yet taken into the latest one, and
  // hands a sent paint message on before them; it also passes on the X server's late echoes
  // of earlier moves. Which cells a window hears of, and when, is not fixed (the order itself
  // is SweepTray's, tested on its own): every move it hears of is a cell of the sweep.
  const std::vector<std::string> positions = SweepPositions();
  for (const std::string& line : lines)
    EXPECT_NE(std::find(positions.begin(), positions.end(), line), positions.end()) << line << " is not a cell";
  EXPECT_FALSE(lines.empty()) << "no move reached the notification area";
}

TEST_F(KestrinOnWine, WithoutATaskBarMovesNothingAndExits) {
  // The X11 stand-in, without a tray of its own, records every move of the pointer.
  ChildProcess watcher({TRAY_STAND_IN, "--no-tray", "5", "7"}, {wine_->display()}, Path("watch.out"),
                       Path("watch.err"));
  ASSERT_TRUE(WaitForText(Path("watch.out"), "ready\n", 10s)) << ReadText(Path("watch.err"));
  const auto start = std::chrono::steady_clock::now();
  const Outcome outcome = WaitForExit(*StartKestrin(), start);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_GE(outcome.took, 0.9s);
  EXPECT_EQ(ChildProcess({TRAY_STAND_IN, "--end"}, {wine_->display()}, "/dev/null", "/dev/null").WaitFor(20s), 0);
  EXPECT_EQ(watcher.WaitFor(20s), 0);
  EXPECT_EQ(Lines(ReadText(Path("watch.out"))), (std::vector<std::string>{"ready", "end"}));
}

}  // namespace
