#pragma once

#include <windows.h>

#include <memory>

#include "file_list.h"
#include "form1.h"
#include "image.h"
#include "shell_tree.h"
#include "win32_controls.h"

namespace ambrell::win32 {

// The picture shrinker's main window over Win32: the system's own controls at the places
// and sizes the form stores them, scaled to the window's DPI; the handlers are the form's
// (form1.h), each run through the error guard.
class TForm1 {
 public:
  // Registers the window classes and creates the window, hidden.
  static TForm1* Create(HINSTANCE instance);
  // Shows a folder, or a picture in its folder, as given on the command line or dropped.
  void Open(const std::wstring& path);
  HWND window() const { return window_; }

 private:
  struct Controls;

  explicit TForm1(HWND window);
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  int Scaled(int pixels) const { return MulDiv(pixels, dpi_, 96); }
  HWND Add(HWND parent, const wchar_t* windowClass, const char* text, DWORD style, int id, int x, int y, int width,
           int height, DWORD extendedStyle = 0);
  void Build();
  void BuildToolBar();
  void BuildBrowsingArea();
  void BuildSettingsPanel();
  void BuildProcessingPanel();
  void BuildNamingPanel();
  void MakeFonts();
  void Layout();
  void Command(int id, int code, HWND control);
  template <class Handler>
  void Guarded(Handler&& handler);

  HWND window_;
  int dpi_ = 96;
  HFONT font_ = nullptr;
  HFONT percentFont_ = nullptr;
  HBRUSH logBackground_ = nullptr;
  int treeWidth_ = 207;  // at 96 dots per inch, as the splitters leave them
  int bottomHeight_ = 250;
  // The controls, by the form's names.
  bool busy_ = false;  // while a batch runs
  HWND StopHint, ToolBar1, GroupBox1, ShellTreeView1, Splitter2, FileListBox1, GroupBox5, Image1, Splitter1, GroupBox2,
      GroupBox3, GroupBox4, ProgressBar1, Memo1, GroupBox6, Warning;
  std::unique_ptr<Controls> controls_;
  std::unique_ptr<form::Form1> form_;
};

}  // namespace ambrell::win32
