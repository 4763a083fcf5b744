/*
 * Checks the preview: first PlanPreview's arithmetic against a 211x207 box, then what the form's
 * Image1 shows for a selected picture. Pictures that fit are shown unchanged; larger ones are
 * reduced by a whole-number factor and marked in the bottom-right corner; camera pictures are
 * turned upright; the old preview stays after an error; and written copies carry no mark.
 * PreviewTest compares preview pixels with a direct upright decode of the same file.
 */
#include "form_fixture.h"
#include "preview_size.h"
#include "shrink_picture.h"

namespace ambrell {
namespace {

namespace fs = std::filesystem;
using testing_support::MakeJpeg;
using testing_support::ReadBytes;
using testing_support::WriteBytes;

// Worked cases: 3000x2000 uses factor 14 and gives 214x142, which may be larger than the box;
// 300x100 does not fit but its factor is only 1; for 3000x10 the short side 10/14 becomes 1, not
// 0.
TEST(PlanPreview, ReducesByAWholeNumberFactorFromTheLongerSide) {
  const PictureSize box{211, 207};
  const struct {
    PictureSize picture;
    PreviewSize preview;
  } cases[] = {
      {{200, 150}, {false, 1, {200, 150}}},   {{211, 207}, {false, 1, {211, 207}}},
      {{3000, 2000}, {true, 14, {214, 142}}}, {{1200, 1600}, {true, 7, {171, 228}}},
      {{300, 100}, {true, 1, {300, 100}}},    {{210, 209}, {true, 1, {210, 209}}},
      {{0, 0}, {false, 1, {0, 0}}},           {{2000, 1}, {true, 9, {222, 1}}},
      {{3000, 10}, {true, 14, {214, 1}}},     {{1, 3000}, {true, 14, {1, 214}}},
  };
  for (const auto& c : cases) EXPECT_EQ(PlanPreview(c.picture, box), c.preview) << c.picture.width;
  // Only the width exceeds the box, which is enough to set the flag.
  EXPECT_EQ(PlanPreview({220, 230}, {211, 240}), (PreviewSize{true, 1, {220, 230}}));
  // With an empty box, the factor equals the longer side, 500, and both sides come out as 1.
  EXPECT_EQ(PlanPreview({500, 400}, {0, 0}), (PreviewSize{true, 500, {1, 1}}));
}

class PreviewTest : public FormTest {
 protected:
  fs::path folder = home.path() / "Pics";
  PreviewTest() { fs::create_directories(folder); }

  QImage Preview() const { return form->Image1->Picture(); }
  // Copies each decoded row into an RGB888 image so that comparisons are exact to the pixel.
  QImage Decoded(const std::string& name) const {
    const Bitmap24 picture = DecodeUpright(ReadBytes(folder / name));
    QImage image(picture.width, picture.height, QImage::Format_RGB888);
    for (int y = 0; y < picture.height; ++y)
      std::copy(picture.Row(y), picture.Row(y) + picture.stride(), image.scanLine(y));
    return image;
  }
};

// Pixels of the maker's name: white cells with dark letters.
bool HasMark(const QImage& image, QPoint at) {
  // Counts pure white pixels and dark ones (lightness below 80) in a 40x11 cell starting at `at`,
  // with rows cut at the image's bottom; a mark needs more than 100 white and more than 20 dark.
  int white = 0, dark = 0;
  for (int y = at.y(); y < at.y() + 11 && y < image.height(); ++y)
    for (int x = at.x(); x < at.x() + 40; ++x) {
      const QColor c = image.pixelColor(x, y);
      white += c == Qt::white;
      dark += c.lightness() < 80;
    }
  return white > 100 && dark > 20;
}

TEST_F(PreviewTest, ShowsPicturesThatFitAsTheyAre) {
  Place(folder / "small.jpg", {.width = 200, .height = 150});
  Select(folder, "small.jpg");
  EXPECT_EQ(Preview(), Decoded("small.jpg"));
}

// Image1 must be 211 wide for the results to match the table above; the mark is expected 68 by 13
// pixels in from the bottom-right corner, for example at (146, 129) on a 214x142 preview.
TEST_F(PreviewTest, ReducesLargePicturesAndMarksThemWithTheMakersName) {
  Place(folder / "wide.jpg", {.width = 3000, .height = 2000});
  Place(folder / "tall.jpg", {.width = 1200, .height = 1600});
  TForm1& form = Form();
  ASSERT_EQ(form.Image1->width(), 211);
  Select(folder, "wide.jpg");
  EXPECT_EQ(Preview().size(), QSize(214, 142));
  EXPECT_TRUE(HasMark(Preview(), {146, 129}));
  EXPECT_FALSE(HasMark(Preview(), {100, 60}));
  // Each preview pixel is expected to match the source pixel at the middle of its 14x14 block:
  // 10*14+7.
  EXPECT_EQ(Preview().pixelColor(10, 10), Decoded("wide.jpg").pixelColor(10 * 14 + 7, 10 * 14 + 7));

  Select(folder, "tall.jpg");
  const int factor = 1600 / form.Image1->height();
  EXPECT_EQ(Preview().size(), QSize(1200 / factor, 1600 / factor));
  EXPECT_TRUE(HasMark(Preview(), {1200 / factor - 68, 1600 / factor - 13}));
}

TEST_F(PreviewTest, AVeryFlatPictureKeepsARowOfPixels) {
  Place(folder / "strip.jpg", {.width = 3000, .height = 10});
  Select(folder, "strip.jpg");
  EXPECT_EQ(Preview().size(), QSize(214, 1));
  // Row 5 is the middle of the source's 10 rows.
  EXPECT_EQ(Preview().pixelColor(100, 0), Decoded("strip.jpg").pixelColor(100 * 14 + 7, 5));
}

TEST_F(PreviewTest, TurnsCameraPicturesUpright) {
  WriteBytes(folder / "turned.jpg", ReadBytes(testing_support::CorpusFile("exif-Landscape_6.jpg")));
  Select(folder, "turned.jpg");
  // Expected 225x150, the upright picture reduced by 8.
  EXPECT_EQ(Preview().size(), QSize(1800 / 8, 1200 / 8));
}

// Three bytes that are not a JPEG give the error message and leave the earlier preview; listing
// another folder also leaves it.
TEST_F(PreviewTest, KeepsThePreviousPictureOnAnErrorAndAnotherFolder) {
  Place(folder / "a.jpg", {.width = 100, .height = 80});
  WriteBytes(folder / "b.jpg", std::vector<uint8_t>{'b', 'a', 'd'});
  Select(folder, "a.jpg");
  const QImage shown = Preview();
  Select(folder, "b.jpg");
  EXPECT_EQ(sink.Texts(), std::vector<QString>{"JPEG error #53."});
  EXPECT_EQ(Preview(), shown);
  form->FileListBox1->SetFolder(home.path().string());
  EXPECT_EQ(Preview(), shown);
}

TEST_F(PreviewTest, WrittenPicturesCarryNoMark) {
  Place(folder / "big.jpg", {.width = 600, .height = 400});
  Select(folder, "big.jpg");
  // The default rule is 100 per cent, so the copy written must match a plain 100 per cent shrink,
  // with no mark in it.
  ASSERT_TRUE(HasMark(Preview(), {Preview().width() - 68, Preview().height() - 13}));
  form->SpeedButton1->click();
  EXPECT_EQ(ReadBytes(folder / "big_s.jpg"),
            *ShrinkJpeg(ReadBytes(folder / "big.jpg"), {ShrinkMode::Percent, 100, 0, 0}));
}

}  // namespace
}  // namespace ambrell
