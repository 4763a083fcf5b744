/*
 * Tests the main window on the offscreen Qt platform through the FormTest fixture. Each test first
 * writes files under the fixture's home or desktop folder and then calls Form(), because the list
 * reads a folder only when its folder is set. The tests then drive the widgets directly and read
 * the results back: the tree's selection decides the list's folder, the list's selection feeds the
 * preview, and message boxes land in sink instead of on screen. Most checks therefore read
 * SelectedFolderPath, ListedNames and the recorded boxes together.
 */
#include <QApplication>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QMenu>
#include <QTimer>
#include <QWindow>

#include "form_fixture.h"
#include "texts.h"

namespace ambrell {
namespace {

namespace fs = std::filesystem;
using testing_support::MakeJpeg;
using testing_support::WriteBytes;

// Resizing to 500x400 must leave the window at least 800x600, while 1000x700 is taken as given.
// GroupBox2 keeps its height of 250 either way.
TEST_F(FormTest, OpensAt800By600WithItsCaptionAndNeverGetsSmaller) {
  TForm1& form = Form();
  EXPECT_EQ(form.size(), QSize(800, 600));
  EXPECT_EQ(form.windowTitle(), texts::kWindowCaption);
  EXPECT_FALSE(form.windowIcon().isNull());
  form.resize(500, 400);
  // processEvents lets the platform apply the resize before the size is read back.
  QApplication::processEvents();
  EXPECT_GE(form.width(), 800);
  EXPECT_GE(form.height(), 600);
  form.resize(1000, 700);
  QApplication::processEvents();
  EXPECT_EQ(form.size(), QSize(1000, 700));
  EXPECT_EQ(form.GroupBox2->height(), 250);
}

TEST_F(FormTest, EveryRegionBearsItsNameAndCaption) {
  TForm1& form = Form();
  const struct {
    const char* name;
    QString caption;
  } boxes[] = {{"GroupBox3", texts::kSettings},
               {"GroupBox4", texts::kProcessing},
               {"GroupBox5", texts::kPreview},
               {"GroupBox6", texts::kNaming}};
  for (const auto& box : boxes) {
    // findChild looks widgets up by objectName. A widget whose member pointer still works but
    // whose object name changed fails here.
    const auto* group = form.findChild<QGroupBox*>(box.name);
    ASSERT_TRUE(group) << box.name;
    EXPECT_EQ(group->title(), box.caption);
  }
  for (const char* name : {"rb1", "rb5", "editRate", "editQW", "SpeedButton1", "SpeedButton2", "SpeedButton3",
                           "ShellTreeView1", "FileListBox1", "Memo1", "ProgressBar1", "Image1", "rbname3"})
    EXPECT_TRUE(form.findChild<QWidget*>(name)) << name;
  EXPECT_EQ(form.SpeedButton1->text(), texts::kShrinkOne);
  EXPECT_EQ(form.SpeedButton2->text(), texts::kShrinkAll);
  EXPECT_EQ(form.SpeedButton3->text(), texts::kExit);
  // These positions and sizes are the stored layout's own numbers, so a layout change must update
  // them.
  EXPECT_EQ(form.rb1->pos(), QPoint(16, 32));
  EXPECT_EQ(form.editQW->geometry(), QRect(120, 192, 41, 19));
  EXPECT_EQ(form.Edit1->geometry(), QRect(48, 144, 121, 19));
  EXPECT_EQ(form.GroupBox3->width(), 210);
  EXPECT_EQ(form.GroupBox5->width(), 215);
  EXPECT_EQ(form.Image1->width(), 211);
  EXPECT_TRUE(form.ProgressBar1->isHidden());
  EXPECT_TRUE(form.Memo1->isReadOnly());
  EXPECT_EQ(form.Memo1->palette().color(QPalette::Base), QColor(215, 228, 242));
}

// Clicking the exit button must both record the close and hide the window.
TEST_F(FormTest, TheExitButtonClosesTheWindow) {
  TForm1& form = Form();
  form.SpeedButton3->click();
  EXPECT_TRUE(form.WasClosed());
  EXPECT_FALSE(form.isVisible());
}

TEST_F(FormTest, StartsListingTheDesktopsPicturesWithNothingSelected) {
  // Both files are placed before Form() is called, because the desktop is read when the window
  // opens.
  Place(desktop() / "Zebra.jpg", {});
  Place(desktop() / "apple.JPG", {});
  TForm1& form = Form();
  EXPECT_EQ(form.ShellTreeView1->SelectedFolderPath(), desktop().string());
  // The order ignores case: "apple.JPG" comes before "Zebra.jpg", although a byte-wise sort would
  // put 'Z' (0x5A) before 'a' (0x61).
  EXPECT_EQ(form.FileListBox1->ListedNames(), (std::vector<std::string>{"apple.JPG", "Zebra.jpg"}));
  // An empty path means no file is selected, so the preview stays empty.
  EXPECT_EQ(form.FileListBox1->SelectedFilePath(), "");
  EXPECT_TRUE(form.Image1->Picture().isNull());
}

TEST_F(FormTest, ListsOnlyJpegFilesSortedWithoutRegardToCase) {
  const fs::path folder = home.path() / "pictures";
  // The folder holds a decoy for each rule. d.jpg is a directory, c.png has the wrong extension
  // and .x.jpg is hidden; link.jpg points to b.jpg and is kept, while dangling.jpg points nowhere
  // and is dropped.
  fs::create_directories(folder / "d.jpg");
  for (const char* name : {"b.jpg", "A.JPG", "c.png", ".x.jpg", "C.Jpg", "10.jpg", "9.jpg"}) Place(folder / name, {});
  fs::create_symlink("b.jpg", folder / "link.jpg");
  fs::create_symlink("nowhere.jpg", folder / "dangling.jpg");
  TForm1& form = Form();
  form.FileListBox1->SetFolder(folder.string());
  // The sort is case-blind but not natural: "10.jpg" precedes "9.jpg" because '1' sorts before
  // '9'.
  EXPECT_EQ(form.FileListBox1->ListedNames(),
            (std::vector<std::string>{"10.jpg", "9.jpg", "A.JPG", "b.jpg", "C.Jpg", "link.jpg"}));

  // The list is read only when it changes folder.
  Place(folder / "new.jpg", {});
  // Setting the same folder again does not reread it, so new.jpg stays out and the count stays at
  // 6.
  form.FileListBox1->SetFolder(folder.string());
  EXPECT_EQ(form.FileListBox1->ListedNames().size(), 6u);

  form.FileListBox1->setFocus();
  // Typing "c" selects the first listed name starting with c in either case. Here that is C.Jpg,
  // because c.png is not listed.
  QTest::keyClicks(form.FileListBox1, "c");
  EXPECT_EQ(form.FileListBox1->SelectedFilePath(), (folder / "C.Jpg").string());
}

TEST_F(FormTest, ShowsTheBusyPointerFromThe101stFileWhileFilling) {
  const fs::path folder = home.path() / "many";
  fs::create_directories(folder);
  const auto picture = MakeJpeg({.width = 8, .height = 8});
  // There are 120 files, p1000.jpg to p1119.jpg, and all the names have the same number of digits.
  for (int i = 0; i < 120; ++i) WriteBytes(folder / ("p" + std::to_string(1000 + i) + ".jpg"), picture);
  TForm1& form = Form();
  std::vector<bool> busyAtInsert;
  // For each row inserted, records whether an override cursor was active at that moment.
  QObject::connect(form.FileListBox1->model(), &QAbstractItemModel::rowsInserted,
                   [&] { busyAtInsert.push_back(QGuiApplication::overrideCursor() != nullptr); });
  form.FileListBox1->SetFolder(folder.string());
  ASSERT_EQ(busyAtInsert.size(), 120u);
  // Rows 0 to 99 go in with the normal pointer, and the busy pointer is set from index 100 (the
  // 101st file) on.
  EXPECT_FALSE(busyAtInsert[99]);
  EXPECT_TRUE(busyAtInsert[100]);
  EXPECT_TRUE(busyAtInsert[119]);
  // The busy pointer must be restored by the time SetFolder returns.
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(FormTest, ChoosingAFolderInTheTreeListsIt) {
  fs::create_directories(desktop() / "Trip");
  Place(desktop() / "Trip" / "beach.jpg", {});
  TForm1& form = Form();
  const auto found = form.ShellTreeView1->findItems("Trip", Qt::MatchExactly | Qt::MatchRecursive);
  ASSERT_EQ(found.size(), 1);
  // Changing the tree's current item relists the files before setCurrentItem returns.
  form.ShellTreeView1->setCurrentItem(found.front());
  EXPECT_EQ(form.ShellTreeView1->SelectedFolderPath(), (desktop() / "Trip").string());
  EXPECT_EQ(form.FileListBox1->ListedNames(), std::vector<std::string>{"beach.jpg"});
}

TEST_F(FormTest, CollapsingABranchThatHoldsTheSelectionSelectsTheCollapsedFolder) {
  fs::create_directories(desktop() / "Trip" / "Day 1");
  Place(desktop() / "Trip" / "map.jpg", {});
  Place(desktop() / "Trip" / "Day 1" / "beach.jpg", {});
  TForm1& form = Form();
  platform::ShellTreeView* tree = form.ShellTreeView1;
  QTreeWidgetItem* trip = tree->findItems("Trip", Qt::MatchExactly | Qt::MatchRecursive).front();
  tree->expandItem(trip);
  tree->setCurrentItem(trip->child(0));
  ASSERT_EQ(form.FileListBox1->ListedNames(), std::vector<std::string>{"beach.jpg"});
  // Day 1 is current and lies inside Trip. Collapsing Trip therefore moves the selection to Trip
  // itself, and the list follows to Trip's own map.jpg.
  tree->collapseItem(trip);
  EXPECT_EQ(tree->currentItem(), trip);
  EXPECT_EQ(tree->SelectedFolderPath(), (desktop() / "Trip").string());
  EXPECT_EQ(form.FileListBox1->ListedNames(), std::vector<std::string>{"map.jpg"});
  // Collapsing a branch that does not hold the selection leaves it alone.
  tree->expandItem(trip);
  // The Desktop root sits outside Trip's branch, so collapsing Trip must leave it current.
  tree->setCurrentItem(tree->topLevelItem(0));
  tree->collapseItem(trip);
  EXPECT_EQ(tree->currentItem(), tree->topLevelItem(0));
}

TEST_F(FormTest, APlaceWithoutAPathFailsAndTheListKeepsItsFolder) {
  Place(desktop() / "kept.jpg", {});
  TForm1& form = Form();
  const auto computer = form.ShellTreeView1->findItems(texts::kComputer, Qt::MatchExactly | Qt::MatchRecursive);
  ASSERT_EQ(computer.size(), 1);
  // Computer has no folder on disk. Selecting it shows exactly one error box carrying the system's
  // text and the application's title.
  form.ShellTreeView1->setCurrentItem(computer.front());
  ASSERT_EQ(sink.shown.size(), 1u);
  EXPECT_EQ(sink.shown[0].text, "No such file or directory.");
  EXPECT_EQ(sink.shown[0].icon, platform::MessageIcon::Error);
  EXPECT_EQ(sink.shown[0].caption, texts::kApplicationTitle);
  // The tree still reports Computer as selected, but the list keeps its earlier desktop folder and
  // contents.
  EXPECT_EQ(form.ShellTreeView1->SelectedFolderPath(), texts::kComputer);
  EXPECT_EQ(form.FileListBox1->Folder(), desktop().string());
  EXPECT_EQ(form.FileListBox1->ListedNames(), std::vector<std::string>{"kept.jpg"});
}

TEST_F(FormTest, TheTreeShowsTheShellsPlacesThenTheDesktopsFoldersInNaturalOrder) {
  // .hidden must not appear in the tree. "photos 9" and "photos 10" test the natural order.
  for (const char* name : {"photos 10", "photos 9", "Albums", ".hidden"}) fs::create_directories(desktop() / name);
  TForm1& form = Form();
  QTreeWidgetItem* root = form.ShellTreeView1->topLevelItem(0);
  ASSERT_EQ(form.ShellTreeView1->topLevelItemCount(), 1);
  EXPECT_EQ(root->text(0), texts::kDesktop);
  std::vector<QString> children;
  for (int i = 0; i < root->childCount(); ++i) children.push_back(root->child(i)->text(0));
  // The shell's places come first, then the folders in natural order: "photos 9" precedes "photos
  // 10" by number, unlike the file list.
  EXPECT_EQ(children, (std::vector<QString>{texts::kComputer, texts::kHomeFolder, texts::kRecycleBin, "Albums",
                                            "photos 9", "photos 10"}));
}

TEST_F(FormTest, RenamingAFolderInPlaceRenamesItOnDisk) {
  fs::create_directories(desktop() / "old");
  fs::create_directories(desktop() / "taken");
  TForm1& form = Form();
  QTreeWidgetItem* item = form.ShellTreeView1->findItems("old", Qt::MatchExactly | Qt::MatchRecursive).front();
  form.ShellTreeView1->setCurrentItem(item);
  // Editing an item's text renames the folder on disk and points both the tree and the list at the
  // new path.
  item->setText(0, "new");
  EXPECT_TRUE(fs::is_directory(desktop() / "new"));
  EXPECT_FALSE(fs::exists(desktop() / "old"));
  EXPECT_EQ(form.ShellTreeView1->SelectedFolderPath(), (desktop() / "new").string());
  EXPECT_EQ(form.FileListBox1->Folder(), (desktop() / "new").string());

  // Renaming onto an existing folder shows one "File exists." box. The item's text goes back to
  // "new" and the disk is left unchanged.
  item->setText(0, "taken");
  EXPECT_EQ(sink.Texts(), std::vector<QString>{"File exists."});
  EXPECT_EQ(item->text(0), "new");
  EXPECT_TRUE(fs::is_directory(desktop() / "new"));
}

TEST_F(FormTest, RightClickOffersOpenAndRenameWithoutMovingTheSelection) {
  fs::create_directories(desktop() / "Trip");
  TForm1& form = Form();
  platform::ShellTreeView* tree = form.ShellTreeView1;
  QTreeWidgetItem* trip = tree->findItems("Trip", Qt::MatchExactly | Qt::MatchRecursive).front();
  QTreeWidgetItem* selected = tree->currentItem();
  ASSERT_NE(selected, trip);

  QStringList offered;
  // The popup blocks in its own event loop, so this zero-delay timer runs inside that loop. It
  // records each entry, marks disabled ones "(off)" and chooses the last entry with Return. If no
  // popup is open, it returns and leaves offered empty.
  QTimer::singleShot(0, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    for (QAction* action : menu->actions()) offered << action->text() + (action->isEnabled() ? "" : " (off)");
    menu->setActiveAction(menu->actions().back());
    QTest::keyClick(menu, Qt::Key_Return);
  });
  // What the window system delivers for a right click: the press, then the menu request.
  const QPoint at = tree->visualItemRect(trip).center();
  // Press, menu request, release: the checks below show that neither the press nor the menu moves
  // the current item away from the desktop.
  QTest::mousePress(tree->viewport(), Qt::RightButton, {}, at);
  QContextMenuEvent click(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
  QApplication::sendEvent(tree->viewport(), &click);
  QTest::mouseRelease(tree->viewport(), Qt::RightButton, {}, at);

  EXPECT_EQ(offered, (QStringList{texts::kOpen, texts::kRename}));
  EXPECT_EQ(tree->currentItem(), selected);
  EXPECT_EQ(tree->SelectedFolderPath(), desktop().string());
  EXPECT_EQ(form.FileListBox1->Folder(), desktop().string());
  // The in-place editor is open on the folder that was clicked.
  const auto* editor = tree->viewport()->findChild<QLineEdit*>();
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor->text(), "Trip");
}

}  // namespace
}  // namespace ambrell
