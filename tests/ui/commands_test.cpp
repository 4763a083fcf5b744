/*
 * Drives the real form's single-picture button (SpeedButton1) and batch button (SpeedButton2) over
 * a Pics folder on the test's own desktop, then checks the log memo, the copies written, the
 * progress bar and the recorded message boxes. Small helpers turn the memo into lines, decode a
 * written file to its upright size, and build the exact log line expected for a written or refused
 * picture. CommandsTest creates the folder when the fixture is built, before the window exists.
 */
#include "form_fixture.h"
#include "shrink_picture.h"
#include "texts.h"

namespace ambrell {
namespace {

namespace fs = std::filesystem;
using testing_support::ReadBytes;
using testing_support::WriteBytes;

// An empty memo yields no lines rather than one empty line, because QString::split on an empty
// string returns a single empty element.
std::vector<std::string> LogLines(const TForm1& form) {
  std::vector<std::string> lines;
  const QString text = form.Memo1->toPlainText();
  if (text.isEmpty()) return lines;
  for (const QString& line : text.split('\n')) lines.push_back(line.toStdString());
  return lines;
}

// Decodes upright, so the size compared is the one after turning, not the stored one.
PictureSize SizeOf(const fs::path& path) { return DecodeUpright(ReadBytes(path)).size(); }

// The expected log line for a copy written at `path`; the fixed prefix is compared byte for byte.
std::string Written(const fs::path& path) { return "缩略图生成：" + path.string(); }
// The expected log line for a picture the rule would enlarge: the prefix, the path, then the
// closing text with no separator.
std::string Refused(const fs::path& path) { return "缩略图失败：" + path.string() + "只能缩小！"; }

class CommandsTest : public FormTest {
 protected:
  // Under the desktop so that the tree finds it by the exact name "Pics".
  fs::path folder = desktop() / "Pics";
  CommandsTest() { fs::create_directories(folder); }

  // rb2 is the by-height rule; clicking it first enables editHH, and the text then goes through
  // that field's check.
  void ChooseHeight(const char* height) {
    Form().rb2->click();
    Form().editHH->setText(height);
  }
  // The batch takes its folder from the tree.
  void ChooseFolderInTree() {
    // Exactly one match is required, so a second item named Pics anywhere in the tree would fail
    // the test.
    const auto found = Form().ShellTreeView1->findItems("Pics", Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1);
    Form().ShellTreeView1->setCurrentItem(found.front());
    // Choosing the tree item must also list that folder in the file list, which is where the batch
    // reads its files from.
    ASSERT_EQ(Form().FileListBox1->Folder(), folder.string());
  }
};

// A listed folder with no file clicked: the button clears earlier log text and sets the group
// title, but writes nothing and shows no message.
TEST_F(CommandsTest, SingleWithNothingSelectedOnlyClearsTheLog) {
  Place(folder / "a.jpg", {});
  TForm1& form = Form();
  form.FileListBox1->SetFolder(folder.string());
  form.Memo1->appendPlainText("earlier");
  form.GroupBox4->setTitle("other");
  form.SpeedButton1->click();
  EXPECT_TRUE(LogLines(form).empty());
  EXPECT_EQ(form.GroupBox4->title(), texts::kProcessing);
  // One entry means only a.jpg is there, so no copy was written.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
  EXPECT_TRUE(sink.shown.empty());
}

TEST_F(CommandsTest, SingleOpensTheListedFileAndWritesTheLowerCasedCopy) {
  Place(folder / "Cat.JPG", {.width = 120, .height = 90});
  TForm1& form = Form();
  Select(folder, "Cat.JPG");
  form.editRate->setText("50");
  form.SpeedButton1->click();
  // The streamed text is evaluated only when the expectation fails, which is when `shown` is not
  // empty.
  EXPECT_TRUE(sink.shown.empty()) << sink.Texts().front().toStdString();
  EXPECT_EQ(LogLines(form), std::vector<std::string>{Written(folder / "cat_s.jpg")});
  EXPECT_EQ(SizeOf(folder / "cat_s.jpg"), (PictureSize{60, 45}));
  EXPECT_TRUE(form.ProgressBar1->isHidden());

  // rbname1 makes the copy replace the original and keeps its case; Cat.JPG is still 120x90 here,
  // so 50 per cent again gives 60x45.
  form.rbname1->click();
  form.SpeedButton1->click();
  EXPECT_EQ(LogLines(form), std::vector<std::string>{Written(folder / "Cat.JPG")});
  EXPECT_EQ(SizeOf(folder / "Cat.JPG"), (PictureSize{60, 45}));
}

// With a height of 100: a at 200x160 becomes 125x100 (200*100/160), c at 300x200 becomes 150x100,
// and b at 50x50 would grow, so it is refused and gets no copy.
TEST_F(CommandsTest, BatchLogsEveryPictureInOrderAndAdvancesTheBar) {
  Place(folder / "a.jpg", {.width = 200, .height = 160});
  Place(folder / "b.jpg", {.width = 50, .height = 50});
  Place(folder / "c.jpg", {.width = 300, .height = 200});
  ChooseFolderInTree();
  ChooseHeight("100");
  std::vector<int> positionsAtLines;
  // Records the bar's position each time the memo changes to non-empty text, so the clearing at
  // the start of a batch is not counted; 0, 1, 2 means each line is logged before the bar
  // advances.
  QObject::connect(Form().Memo1, &QPlainTextEdit::textChanged, [&] {
    if (!Form().Memo1->toPlainText().isEmpty()) positionsAtLines.push_back(Form().ProgressBar1->Position());
  });
  Form().SpeedButton2->click();
  EXPECT_EQ(LogLines(Form()), (std::vector<std::string>{Written(folder / "a_s.jpg"), Refused(folder / "b.jpg"),
                                                        Written(folder / "c_s.jpg")}));
  EXPECT_EQ(SizeOf(folder / "a_s.jpg"), (PictureSize{125, 100}));
  EXPECT_EQ(SizeOf(folder / "c_s.jpg"), (PictureSize{150, 100}));
  EXPECT_FALSE(fs::exists(folder / "b_s.jpg"));
  EXPECT_EQ(Form().ProgressBar1->Position(), 3);
  EXPECT_EQ(Form().ProgressBar1->Max(), 3);
  EXPECT_TRUE(Form().ProgressBar1->isHidden());
  EXPECT_EQ(positionsAtLines, (std::vector<int>{0, 1, 2}));

  // The second batch starts with the bar where the first left it: full.
  positionsAtLines.clear();
  Form().SpeedButton2->click();
  EXPECT_EQ(positionsAtLines, (std::vector<int>{3, 3, 3}));
  EXPECT_EQ(Form().ProgressBar1->Position(), 3);
  // Three lines, not six: the second batch's log replaces the first batch's log.
  EXPECT_EQ(LogLines(Form()).size(), 3u);
}

// b.jpg holds three bytes that are not a JPEG, so decoding it fails between the two good pictures.
TEST_F(CommandsTest, BatchStopsAtTheFirstErrorAndKeepsWhatWasDone) {
  Place(folder / "a.jpg", {.width = 200, .height = 160});
  WriteBytes(folder / "b.jpg", std::vector<uint8_t>{'b', 'a', 'd'});
  Place(folder / "c.jpg", {.width = 300, .height = 200});
  ChooseFolderInTree();
  ChooseHeight("100");
  Form().SpeedButton2->click();
  ASSERT_EQ(sink.shown.size(), 1u);
  // The error text is shown with a full stop added, as the error-handler test checks.
  EXPECT_EQ(sink.shown[0].text, "JPEG error #53.");
  EXPECT_EQ(sink.shown[0].icon, platform::MessageIcon::Error);
  EXPECT_EQ(LogLines(Form()), std::vector<std::string>{Written(folder / "a_s.jpg")});
  EXPECT_TRUE(fs::exists(folder / "a_s.jpg"));
  EXPECT_FALSE(fs::exists(folder / "c_s.jpg"));
  // The bar stays visible at 1 after an error, unlike after a finished batch.
  EXPECT_FALSE(Form().ProgressBar1->isHidden());
  EXPECT_EQ(Form().ProgressBar1->Position(), 1);
}

// At 50 per cent each 200x160 picture becomes 100x80; with the suffix naming, the camera-style
// name keeps its upper case.
TEST_F(CommandsTest, BatchKeepsCameraOriginalsAndOverwritesOnlyWhenAsked) {
  Place(folder / "IMG_0001.JPG", {.width = 200, .height = 160});
  Place(folder / "x.jpg", {.width = 200, .height = 160});
  const auto original = ReadBytes(folder / "IMG_0001.JPG");
  ChooseFolderInTree();
  Form().editRate->setText("50");
  Form().SpeedButton2->click();
  EXPECT_EQ(LogLines(Form()),
            (std::vector<std::string>{Written(folder / "IMG_0001_s.JPG"), Written(folder / "x_s.jpg")}));
  EXPECT_EQ(ReadBytes(folder / "IMG_0001.JPG"), original);
  EXPECT_EQ(SizeOf(folder / "IMG_0001_s.JPG"), (PictureSize{100, 80}));

  // With overwriting chosen, both originals are replaced and the log names the original paths.
  Form().rbname1->click();
  Form().SpeedButton2->click();
  EXPECT_EQ(LogLines(Form()), (std::vector<std::string>{Written(folder / "IMG_0001.JPG"), Written(folder / "x.jpg")}));
  EXPECT_EQ(SizeOf(folder / "IMG_0001.JPG"), (PictureSize{100, 80}));
  EXPECT_EQ(SizeOf(folder / "x.jpg"), (PictureSize{100, 80}));
}

// A folder with no pictures still clears the earlier log and leaves a hidden bar whose maximum is
// 0.
TEST_F(CommandsTest, BatchOverAFolderWithoutPicturesShowsAnEmptyLog) {
  ChooseFolderInTree();
  Form().Memo1->appendPlainText("earlier");
  Form().SpeedButton2->click();
  EXPECT_TRUE(LogLines(Form()).empty());
  EXPECT_EQ(Form().ProgressBar1->Max(), 0);
  EXPECT_TRUE(Form().ProgressBar1->isHidden());
}

}  // namespace
}  // namespace ambrell
