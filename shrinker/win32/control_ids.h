#pragma once

// The control IDs of the window's controls, by the names the form gives them; tools that
// drive the window find its controls by these.
namespace ambrell::win32 {

enum ControlId : int {
  kToolBar1 = 100,
  kSpeedButton1,
  kSpeedButton2,
  kSpeedButton3,
  kGroupBox1,
  kShellTreeView1,
  kSplitter2,
  kFileListBox1,
  kGroupBox5,
  kImage1,
  kSplitter1,
  kGroupBox2,
  kGroupBox3,
  kRb1,
  kRb2,
  kRb3,
  kRb4,
  kRb5,
  kEditRate,
  kEditHH,
  kEditWW,
  kEditH,
  kEditW,
  kEditQH,
  kEditQW,
  kGroupBox4,
  kProgressBar1,
  kMemo1,
  kGroupBox6,
  kRbname1,
  kRbname2,
  kRbname3,
  kEdit1,
  kEdit2,
  kSpeedButton4,
  kLabel,  // the labels, which nothing needs to tell apart
  kGap,    // the gaps before the tool bar's buttons, three of them
};

// The window's class name, and the properties its preview carries: the size of the
// picture it shows (0 by 0 when none).
inline constexpr wchar_t kFormClass[] = L"TForm1";
inline constexpr wchar_t kPictureWidthProperty[] = L"PictureWidth";
inline constexpr wchar_t kPictureHeightProperty[] = L"PictureHeight";

}  // namespace ambrell::win32
