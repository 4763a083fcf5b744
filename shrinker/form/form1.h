#pragma once

#include <cstdint>

#include "controls.h"
#include "output_naming.h"
#include "shrink_settings.h"

namespace ambrell::form {

// The controls the handlers read and change, as the form names them.
struct Form1Controls {
  TGroupBox& GroupBox4;
  TRadioButton &rb1, &rb2, &rb3, &rb4, &rb5;
  TEdit &editRate, &editHH, &editWW, &editH, &editW, &editQH, &editQW;
  TRadioButton& rbname1;
  TProgressBar& ProgressBar1;
  TMemo& Memo1;
  TShellTreeView& ShellTreeView1;
  TFileListBox& FileListBox1;
  TImage& Image1;
  BatchWatch& batchWatch;
  Messages& messages;
};

// The picture shrinker's form: its handlers, written once for every toolkit. Each window
// builds its controls, hands them over, and runs every handler through its error guard.
class Form1 {
 public:
  explicit Form1(const Form1Controls& controls) : c_(controls) {}

  void FormCreate();
  // Shows a folder, or a picture in its folder, as given on the command line or dropped on
  // the window; the path is absolute. Throws the system's text for a path that is neither.
  void Open(const std::string& path);
  void SpeedButton1Click();
  void SpeedButton2Click();
  void ShellTreeView1Change();
  void FileListBox1Change();
  void rbClick(int rule);
  void editRateChange();
  void editHHChange();
  void editWWChange();
  void editHChange();
  void editWChange();
  void editQHChange();
  void editQWChange();

  ShrinkSettings ReadSettings() const;
  NamingMode ReadNaming() const;

 private:
  void CheckField(TEdit& field, int32_t limit, const char* tooLarge);

  Form1Controls c_;
};

}  // namespace ambrell::form
