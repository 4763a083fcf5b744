/*
 * Checks SweepOrder, which turns a tray rectangle and a cell size into a grid of pointer
 * positions, and SweepTray, which drives a DesktopShell through those positions. RecordingShell
 * stands in for the shell. It answers from its public fields and logs each call as a string, so a
 * test compares the whole log against ExpectedCalls. That list is kPrologue, then one move and one
 * yield per position, then the pointer restore and the repaint. Leaving area empty makes every
 * lookup fail, which is how a missing tray is staged.
 */
#include "tray_sweep.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrin {
namespace {

// Records every call the sweep makes, in order.
class RecordingShell : public DesktopShell {
 public:
  // Left empty, both window lookups return handle 0 and GetWindowRect returns nothing.
  std::optional<ScreenRect> area;
  int32_t cellWidth = 16, cellHeight = 16;
  ScreenPoint pointer{700, 300};
  std::vector<std::string> calls;

  WindowHandle FindTaskBar() override {
    calls.push_back("FindTaskBar");
    return area ? 7 : 0;
  }
  WindowHandle FindNotificationArea(WindowHandle taskBar) override {
    calls.push_back("FindNotificationArea " + std::to_string(taskBar));
    return area ? 8 : 0;
  }
  std::optional<ScreenRect> GetWindowRect(WindowHandle window) override {
    calls.push_back("GetWindowRect " + std::to_string(window));
    return window ? area : std::nullopt;
  }
  int32_t GetSystemMetric(SystemMetric metric) override {
    calls.push_back("GetSystemMetric " + std::to_string(int(metric)));
    // Any metric but SmallIconWidth answers cellHeight; setting either field to 0 is how the
    // zero-cell test stages its failure.
    return metric == SystemMetric::SmallIconWidth ? cellWidth : cellHeight;
  }
  ScreenPoint GetPointerPosition() override {
    calls.push_back("GetPointerPosition");
    return pointer;
  }
  void MovePointer(int32_t x, int32_t y) override {
    calls.push_back("MovePointer " + std::to_string(x) + "," + std::to_string(y));
    // The move is applied so that the final restore can be checked through pointer itself.
    pointer = {x, y};
  }
  void YieldTimeSlice() override { calls.push_back("Yield"); }
  void Repaint(WindowHandle window, unsigned flags) override {
    calls.push_back("Repaint " + std::to_string(window) + " " + std::to_string(flags));
  }
};

// The calls a sweep makes before its first move: find the tray, read its rectangle and two
// metrics, and save the pointer.
const std::vector<std::string> kPrologue = {"FindTaskBar",        "FindNotificationArea 7", "GetWindowRect 8",
                                            "GetSystemMetric 49", "GetSystemMetric 50",     "GetPointerPosition"};

std::vector<std::string> ExpectedCalls(const std::vector<ScreenPoint>& positions) {
  std::vector<std::string> calls = kPrologue;
  for (const ScreenPoint& p : positions) {
    calls.push_back("MovePointer " + std::to_string(p.x) + "," + std::to_string(p.y));
    calls.push_back("Yield");
  }
  // Whatever the positions, the sweep ends by moving back to the pointer saved in the prologue
  // ({700, 300} by default) and then repainting tray window 8.
  calls.push_back("MovePointer 700,300");
  calls.push_back("Repaint 8 261");
  return calls;
}

// Positions include the right and bottom edges, and a partial column or row still counts. For 100
// by 40 at 16, x runs 1000 to 1096 (7 columns) and y runs 700, 716, 732 (3 rows), 21 in all.
// Heights of 15, 0 and -15 each give one row, and 40 by 20 with 20 by 10 cells gives 3 by 3.
TEST(SweepOrder, VisitsEveryCellCornerRowByRow) {
  const struct {
    const char* name;
    TrayGeometry geometry;
    size_t count;
    ScreenPoint first, last;
  } cases[] = {
      {"100 by 40", {{1000, 700, 1100, 740}, 16, 16}, 21, {1000, 700}, {1096, 732}},
      {"exactly 32 by 16", {{0, 0, 32, 16}, 16, 16}, 6, {0, 0}, {32, 16}},
      {"less than one cell high", {{10, 20, 60, 35}, 16, 16}, 4, {10, 20}, {58, 20}},
      {"no height", {{10, 20, 60, 20}, 16, 16}, 4, {10, 20}, {58, 20}},
      {"negative height of less than a cell", {{10, 20, 60, 5}, 16, 16}, 4, {10, 20}, {58, 20}},
      {"narrower than a cell", {{10, 20, 15, 36}, 16, 16}, 2, {10, 20}, {10, 36}},
      {"rectangular cells", {{0, 0, 40, 20}, 20, 10}, 9, {0, 0}, {40, 20}},
  };
  for (const auto& c : cases) {
    const std::vector<ScreenPoint> positions = SweepOrder(c.geometry);
    ASSERT_EQ(positions.size(), c.count) << c.name;
    EXPECT_EQ(positions.front(), c.first) << c.name;
    EXPECT_EQ(positions.back(), c.last) << c.name;
  }
  const std::vector<ScreenPoint> grid = SweepOrder({{0, 0, 32, 16}, 16, 16});
  EXPECT_EQ(grid, (std::vector<ScreenPoint>{{0, 0}, {16, 0}, {32, 0}, {0, 16}, {16, 16}, {32, 16}}));
}

// A height of -16 is exactly minus one cell, one step past the -15 case above. Heights of -50 and
// a width of -16 also give no positions.
TEST(SweepOrder, NoPositionsForAHeightOfMinusOneCellOrANegativeWidth) {
  EXPECT_TRUE(SweepOrder({{0, 100, 64, 84}, 16, 16}).empty());
  EXPECT_TRUE(SweepOrder({{0, 100, 64, 50}, 16, 16}).empty());
  EXPECT_TRUE(SweepOrder({{100, 0, 84, 32}, 16, 16}).empty());
}

TEST(SweepTray, MovesYieldsRestoresAndRepaintsInOrder) {
  RecordingShell shell;
  shell.area = ScreenRect{1000, 700, 1100, 740};
  SweepTray(shell);
  EXPECT_EQ(shell.calls, ExpectedCalls(SweepOrder({*shell.area, 16, 16})));
  // Six prologue calls, a move and a yield for each of the 21 positions, then restore and repaint:
  // 50 in all.
  EXPECT_EQ(shell.calls.size(), kPrologue.size() + 2 * 21 + 2);
  EXPECT_EQ(shell.pointer, (ScreenPoint{700, 300}));
}

// A height of -16 yields no positions, yet the pointer is still restored and the tray repainted.
TEST(SweepTray, WithoutPositionsStillRestoresAndRepaints) {
  RecordingShell shell;
  shell.area = ScreenRect{0, 100, 64, 84};
  SweepTray(shell);
  EXPECT_EQ(shell.calls, ExpectedCalls({}));
}

TEST(SweepTray, MissingTrayDoesNothing) {
  RecordingShell shell;
  SweepTray(shell);
  // With no area, handle 0 is passed on at each step and the sweep stops once the rectangle is
  // missing, before any metric is read.
  EXPECT_EQ(shell.calls, (std::vector<std::string>{"FindTaskBar", "FindNotificationArea 0", "GetWindowRect 0"}));
}

// A zero width or height throws DivisionByZero after the pointer has been saved. The log therefore
// ends with kPrologue: no move is made and the pointer is never restored.
TEST(SweepTray, ZeroCellSizeFailsAfterSavingThePointerAndBeforeMoving) {
  for (const auto& [width, height] : {std::pair{0, 16}, std::pair{16, 0}}) {
    RecordingShell shell;
    shell.area = ScreenRect{0, 0, 100, 40};
    shell.cellWidth = width;
    shell.cellHeight = height;
    EXPECT_THROW(SweepTray(shell), DivisionByZero);
    EXPECT_EQ(shell.calls, kPrologue);
  }
  EXPECT_STREQ(DivisionByZero().what(), "Division by zero");
}

}  // namespace
}  // namespace kestrin
