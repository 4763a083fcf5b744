// Opening the window at a folder or a picture (command line, drop), and stopping a batch
// with Esc.
#include <QApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>

#include "form_fixture.h"
#include "texts.h"

namespace ambrell {
namespace {

namespace fs = std::filesystem;

// A nested folder on the desktop, with a space in its name, and another folder outside the
// desktop, each holding pictures for the open tests.
class OpenTest : public FormTest {
 protected:
  OpenTest() {
    fs::create_directories(trip);
    fs::create_directories(elsewhere);
    Place(trip / "beach.jpg", {.width = 300, .height = 200});
    Place(trip / "map.jpg", {});
    Place(elsewhere / "far.jpg", {});
  }
  fs::path trip = desktop() / "Trip" / "Day 1";
  fs::path elsewhere = home.path() / "Elsewhere";
};

// A folder selects itself in both tree and list, with no file selected and no preview; a picture
// selects its parent folder and itself, and shows a preview.
TEST_F(OpenTest, OpensAtAFolderOrAPictureGivenOnTheCommandLine) {
  const struct {
    fs::path path;
    fs::path folder;
    std::string selected;
  } cases[] = {{trip, trip, ""}, {trip / "beach.jpg", trip, (trip / "beach.jpg").string()}, {elsewhere, elsewhere, ""}};
  for (const auto& c : cases) {
    // Form uses its path only when it creates the window, so the old window is dropped to open
    // each case anew.
    form.reset();
    TForm1& window = Form(QString::fromStdString(c.path.string()));
    EXPECT_EQ(window.ShellTreeView1->SelectedFolderPath(), c.folder.string()) << c.path;
    EXPECT_EQ(window.FileListBox1->Folder(), c.folder.string()) << c.path;
    EXPECT_EQ(window.FileListBox1->SelectedFilePath(), c.selected) << c.path;
    // The preview is empty exactly when no file is selected.
    EXPECT_EQ(window.Image1->Picture().isNull(), c.selected.empty()) << c.path;
  }
  EXPECT_TRUE(sink.shown.empty());
}

// A missing path and a text file each give one error message, after which the window lists the
// desktop as it does when no path is given.
TEST_F(OpenTest, AnythingElseGivenShowsTheSystemsTextAndTheWindowStartsAsUsual) {
  Place(desktop() / "kept.jpg", {});
  testing_support::WriteBytes(desktop() / "notes.txt", std::vector<uint8_t>{'x'});
  const fs::path missing = desktop() / "missing";
  for (const fs::path& path : {missing, desktop() / "notes.txt"}) {
    form.reset();
    // Cleared for each case so that the count belongs to this window only.
    sink.shown.clear();
    TForm1& window = Form(QString::fromStdString(path.string()));
    ASSERT_EQ(sink.shown.size(), 1u) << path;
    EXPECT_EQ(sink.shown[0].icon, platform::MessageIcon::Error);
    // notes.txt is on the desktop but not listed, so only pictures appear.
    EXPECT_EQ(window.FileListBox1->ListedNames(), std::vector<std::string>{"kept.jpg"});
  }
  // After the loop the sink holds only the last case's message, the one for notes.txt.
  EXPECT_EQ(sink.shown[0].text, "Cannot open file \"" + QString::fromStdString((desktop() / "notes.txt").string()) +
                                    "\". Not a folder or a JPEG picture.");
}

// The drag-enter has to be accepted before the drop can happen; dropping a picture's URL selects
// that file and shows its preview.
TEST_F(OpenTest, AFolderOrPictureDroppedOnTheWindowIsOpened) {
  TForm1& window = Form();
  QMimeData dropped;
  dropped.setUrls({QUrl::fromLocalFile(QString::fromStdString((trip / "beach.jpg").string()))});
  QDragEnterEvent enter(QPoint(400, 300), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(400, 300), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window, &drop);
  EXPECT_EQ(window.FileListBox1->SelectedFilePath(), (trip / "beach.jpg").string());
  EXPECT_FALSE(window.Image1->Picture().isNull());
}

// The names run from p10 to p49, all with two digits, so copies p10_s to p19_s are the first ten
// in either plain or natural order.
TEST_F(FormTest, EscStopsABatchAfterThePicturesInHand) {
  const fs::path folder = desktop() / "Many";
  fs::create_directories(folder);
  for (int i = 0; i < 40; ++i) Place(folder / ("p" + std::to_string(i + 10) + ".jpg"), {.width = 300, .height = 200});
  TForm1& window = Form(QString::fromStdString(folder.string()));
  ASSERT_EQ(window.FileListBox1->ListedNames().size(), 40u);
  // Esc is pressed when the tenth line shows; the hint says it may be.
  bool hinted = false;
  // An empty memo still counts one block, hence the empty check; the key is posted rather than
  // sent, so it reaches the window only when the batch lets queued events through.
  QObject::connect(window.Memo1, &QPlainTextEdit::textChanged, [&] {
    if (window.Memo1->blockCount() != 10 || window.Memo1->toPlainText().isEmpty()) return;
    hinted = window.StopHint->isVisible();
    QApplication::postEvent(&window, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
  });
  window.SpeedButton2->click();
  const QStringList lines = window.Memo1->toPlainText().split('\n');
  // Ten lines for pictures written, then one stop line giving the count done out of the total.
  ASSERT_EQ(lines.size(), 11);
  EXPECT_EQ(lines.back(), QString::fromUtf8(texts::kStopped) + "10/40");
  EXPECT_TRUE(hinted);
  EXPECT_FALSE(window.StopHint->isVisible());
  EXPECT_TRUE(window.ProgressBar1->isHidden());
  // Exactly the first ten copies exist, so no picture after the tenth was started or left behind.
  for (int i = 0; i < 40; ++i) EXPECT_EQ(fs::exists(folder / ("p" + std::to_string(i + 10) + "_s.jpg")), i < 10) << i;
}

}  // namespace
}  // namespace ambrell
