/*
 * Unit checks of three platform pieces the form relies on: the progress bar keeping its position
 * within its range, Guarded reporting a thrown error through the message sink and carrying on, and
 * NaturalLess ordering file names.
 */
#include "application.h"
#include "form_fixture.h"
#include "natural_order.h"
#include "progress_bar.h"

namespace ambrell {
namespace {

// Position 7 is clamped to 3 when the maximum drops to 3, a later 5 is also clamped to 3, raising
// the maximum keeps 3, and a maximum of 0 brings the position to 0.
TEST(ProgressBar, KeepsItsPositionWithinTheRange) {
  platform::ProgressBar bar;
  bar.SetMax(10);
  bar.SetPosition(7);
  bar.SetMax(3);
  EXPECT_EQ(bar.Position(), 3);
  bar.SetPosition(5);
  EXPECT_EQ(bar.Position(), 3);
  bar.SetMax(8);
  EXPECT_EQ(bar.Position(), 3);
  bar.SetMax(0);
  EXPECT_EQ(bar.Position(), 0);
  bar.SetMin(0);
  EXPECT_EQ(bar.Max(), 0);
  EXPECT_EQ(bar.value(), 0);
}

TEST(ErrorHandler, ShowsTheTextWithAFullStopAndGoesOn) {
  RecordingSink sink;
  platform::SetMessageSink(&sink);
  // The text gets a full stop only when it does not already end with one.
  platform::Guarded([] { throw std::runtime_error("JPEG error #53"); });
  platform::Guarded([] { throw std::runtime_error("Already ends."); });
  platform::SetMessageSink(nullptr);
  ASSERT_EQ(sink.shown.size(), 2u);
  EXPECT_EQ(sink.shown[0].text, "JPEG error #53.");
  EXPECT_EQ(sink.shown[1].text, "Already ends.");
  EXPECT_EQ(sink.shown[0].icon, platform::MessageIcon::Error);
  EXPECT_EQ(sink.shown[0].caption, platform::Application::Title());
}

TEST(NaturalLess, OrdersDigitRunsByValueAndTextWithoutCase) {
  std::vector<QString> names = {"photos 10", "Photos 9", "photos 9b", "a",  "B", "photos 009",
                                "x2y10",     "x2y9",     "",          "10", "9"};
  // The empty name sorts first, digit runs compare by value so 9 comes before 10, and letter case
  // is ignored, so a comes before B.
  std::sort(names.begin(), names.end(), platform::NaturalLess);
  EXPECT_EQ(names, (std::vector<QString>{"", "9", "10", "a", "B", "Photos 9", "photos 009", "photos 9b", "photos 10",
                                         "x2y9", "x2y10"}));
}

}  // namespace
}  // namespace ambrell
