/*
 * Checks the size rules through tables of cases, one assertion per case. RoundHalfEven must send
 * exact ties to the even neighbour. PlanShrink must give the target size for every ShrinkMode, or
 * nothing when it refuses. CheckShrinkOnly must pass only when both sides get strictly smaller.
 */
#include "size_rules.h"

#include <gtest/gtest.h>

namespace ambrell {
namespace {

// Ties go to the even neighbour in both signs: -2.5 gives -2 and -3.5 gives -4. Values that are
// not ties round to the nearest: 66.666 gives 67 and 7.0000001 gives 7.
TEST(RoundHalfEven, TiesGoToTheEvenNeighbour) {
  const struct {
    long double value;
    int32_t rounded;
  } cases[] = {{2.5L, 2},     {3.5L, 4},     {0.5L, 0},   {1.5L, 2},   {0.49L, 0}, {66.666L, 67},
               {500.5L, 500}, {333.5L, 334}, {-2.5L, -2}, {-3.5L, -4}, {7.0L, 7},  {7.0000001L, 7}};
  // The value is streamed as a double so that a failing case prints its input.
  for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(c.value), c.rounded) << double(c.value);
}

// The arguments come in member order, height before width, while PictureSize cases are written
// width first: {1024, 768} with height 300 gives {400, 300}.
ShrinkSettings Rule(ShrinkMode mode, int32_t percent, int32_t height, int32_t width) {
  return {mode, percent, height, width};
}

// Worked targets: 50 per cent of 1001x667 is 500.5x333.5, rounded to 500x334. Width 100 on 300x200
// gives a height of 66.67, so 67. Bound on 1000x900 is landscape, so it is scaled by its width to
// 800x720 and the height bound is ignored. 1000x1 bounded to width 100 gives a height of 0.1,
// rounded to 0, so it is refused.
TEST(SizeRules, TargetsOfEveryRule) {
  using M = ShrinkMode;
  const struct {
    const char* name;
    PictureSize source;
    ShrinkSettings settings;
    std::optional<PictureSize> target;
  } cases[] = {
      {"100 per cent keeps the size", {640, 480}, Rule(M::Percent, 100, 0, 0), PictureSize{640, 480}},
      {"50 per cent rounds halves to even", {1001, 667}, Rule(M::Percent, 50, 0, 0), PictureSize{500, 334}},
      {"1 per cent of 49 pixels is 0: refused", {49, 4900}, Rule(M::Percent, 1, 0, 0), std::nullopt},
      {"height equal to the picture's: refused", {640, 480}, Rule(M::ByHeight, 0, 480, 0), std::nullopt},
      {"height 300 on 1024x768", {1024, 768}, Rule(M::ByHeight, 0, 300, 0), PictureSize{400, 300}},
      {"height only tests the height", {100, 2000}, Rule(M::ByHeight, 0, 1000, 0), PictureSize{50, 1000}},
      {"width 100 on 300x200", {300, 200}, Rule(M::ByWidth, 0, 0, 100), PictureSize{100, 67}},
      {"width above the picture's: refused", {300, 200}, Rule(M::ByWidth, 0, 0, 301), std::nullopt},
      {"exact distorts", {1600, 1200}, Rule(M::Exact, 0, 100, 100), PictureSize{100, 100}},
      {"exact needs both sides smaller", {1600, 1200}, Rule(M::Exact, 0, 1000, 1600), std::nullopt},
      {"bound: a square counts as landscape", {800, 800}, Rule(M::BoundByRatio, 0, 500, 400), PictureSize{400, 400}},
      {"bound: the other side may pass its bound",
       {1000, 900},
       Rule(M::BoundByRatio, 0, 100, 800),
       PictureSize{800, 720}},
      {"bound: portrait by its height", {1000, 1200}, Rule(M::BoundByRatio, 0, 600, 100), PictureSize{500, 600}},
      {"bound: both bounds must be below the sides", {800, 600}, Rule(M::BoundByRatio, 0, 1000, 700), std::nullopt},
      {"bound: extreme ratio rounds a side to 0", {1000, 1}, Rule(M::BoundByRatio, 0, 0, 100), std::nullopt},
      {"one pixel high is processed", {1000, 2}, Rule(M::Percent, 50, 0, 0), PictureSize{500, 1}},
      {"no rule chosen", {1000, 1000}, Rule(M::None, 0, 0, 0), std::nullopt},
      {"empty picture: refused", {0, 0}, Rule(M::Percent, 50, 0, 0), std::nullopt},
  };
  for (const auto& c : cases) {
    // The comparison is between optionals, so a nullopt target checks that the rule is refused.
    EXPECT_EQ(PlanShrink(c.source, c.settings), c.target) << c.name;
  }
}

// An Exact rule of 479 high by 640 wide fails on a 640x480 picture because its width equals the
// picture's. One pixel less on each side passes.
TEST(SizeRules, ShrinkOnlyTestIsStrictAndLooksAtBothNumbers) {
  EXPECT_TRUE(CheckShrinkOnly(640, 480, Rule(ShrinkMode::Percent, 100, 0, 0)));
  EXPECT_FALSE(CheckShrinkOnly(640, 480, Rule(ShrinkMode::Exact, 0, 479, 640)));
  EXPECT_TRUE(CheckShrinkOnly(640, 480, Rule(ShrinkMode::Exact, 0, 479, 639)));
  // An empty picture fails even at 1 per cent.
  EXPECT_FALSE(CheckShrinkOnly(0, 0, Rule(ShrinkMode::Percent, 1, 0, 0)));
}

}  // namespace
}  // namespace ambrell
