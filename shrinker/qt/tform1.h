#pragma once

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSplitter>
#include <QToolButton>

#include <memory>

#include "file_list_box.h"
#include "form1.h"
#include "image.h"
#include "main_form.h"
#include "output_naming.h"
#include "progress_bar.h"
#include "shell_tree_view.h"
#include "shrink_settings.h"

namespace ambrell {

// The picture shrinker's main window over Qt. Controls bear the names the program has
// always given them; its handlers are the form's (form1.h), run through the error guard.
class TForm1 : public platform::MainForm {
 public:
  // Opens at `path` (a folder, or a picture in its folder) when one is given.
  explicit TForm1(const QString& path = {});
  ~TForm1() override;

  ShrinkSettings ReadSettings() const { return form_->ReadSettings(); }
  NamingMode ReadNaming() const { return form_->ReadNaming(); }

  QWidget* ToolBar1;
  QToolButton *SpeedButton1, *SpeedButton2, *SpeedButton3;
  QLabel* StopHint;
  QSplitter* Splitter1;
  QGroupBox* GroupBox1;
  QSplitter* Splitter2;
  platform::ShellTreeView* ShellTreeView1;
  platform::FileListBox* FileListBox1;
  QGroupBox* GroupBox5;
  platform::Image* Image1;
  QGroupBox* GroupBox2;
  QGroupBox *GroupBox3, *GroupBox4, *GroupBox6;
  QRadioButton *rb1, *rb2, *rb3, *rb4, *rb5;
  QLineEdit *editRate, *editHH, *editWW, *editH, *editW, *editQH, *editQW;
  platform::ProgressBar* ProgressBar1;
  QPlainTextEdit* Memo1;
  QRadioButton *rbname1, *rbname2, *rbname3;
  QLineEdit *Edit1, *Edit2;
  QToolButton* SpeedButton4;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  struct Controls;

  void FormCreate();
  void FormResize();
  void BuildToolBar();
  void BuildBrowsingArea();
  void BuildSettingsPanel();
  void BuildProcessingPanel();
  void BuildNamingPanel();
  void ConnectHandlers();
  void Open(const QString& path);

  std::unique_ptr<Controls> controls_;
  std::unique_ptr<form::Form1> form_;
};

}  // namespace ambrell
