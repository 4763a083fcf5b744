/*
 * Builds and runs the picture shrinker's main window. Procedure attaches a TForm1 to the window's
 * user data at WM_NCCREATE, hands every message to Handle, and deletes the object after
 * WM_NCDESTROY. Build creates the controls from coordinates given at 96 DPI, wraps them in
 * Controls, gives them to form::Form1, sizes the window, fills the shell tree and calls
 * FormCreate. Layout places every region again on each WM_SIZE and splitter move, and
 * WM_DPICHANGED rescales the controls with stored places. Commands and tree notifications are
 * dropped until the controls exist and while busy_ is set, and each form handler runs through
 * Guarded.
 */
#include "tform1.h"

#include <commctrl.h>
#include <shellapi.h>

#include <exception>
#include <vector>

#include "control_ids.h"
#include "panels.h"
#include "texts.h"
#include "utf16.h"

namespace ambrell::win32 {
namespace {

// The client size at 96 DPI. It is used both for the first window size and for the least size the
// user can drag to. At 144 DPI, Scaled(800) gives 1200 pixels.
constexpr int kClientWidth = 800;
constexpr int kClientHeight = 600;
constexpr int kToolBarHeight = 43;
constexpr int kButtonHeight = 35;
constexpr int kSeparatorWidth = 8;
// The two splitters' thickness at 96 DPI: the bottom splitter is horizontal, the tree splitter
// vertical.
constexpr int kSplitter1Height = 6;
constexpr int kSplitter2Width = 4;
// Fixed widths at 96 DPI. The file list and the processing box take whatever width these leave.
constexpr int kPreviewBoxWidth = 215;
constexpr int kSettingsBoxWidth = 210;
constexpr int kNamingBoxWidth = 215;
constexpr int kInnerMargin = 2;
constexpr int kCaptionHeight = 15;  // where a captioned group box's inside starts
constexpr int kProgressBarHeight = 8;
// Item height of the owner-drawn file list, answered in WM_MEASUREITEM and also given to FileList.
constexpr int kItemHeight = 16;
constexpr int kIndentation = 19;
// Lower bounds that Layout keeps when it clamps the splitter values: the browsing area's least
// height and the tree's least width, at 96 DPI.
constexpr int kLeastBrowsingHeight = 60;
constexpr int kLeastTreeWidth = 30;
constexpr COLORREF kLogBackground = RGB(215, 228, 242);
constexpr COLORREF kLogText = RGB(0, 0, 255);
constexpr COLORREF kWarningText = RGB(255, 0, 0);
// The same style goes to CreateWindowExW and to AdjustWindowRectExForDpi, so the computed outer
// size matches the real frame.
constexpr DWORD kFormStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;

// The controls that stay where the form stores them inside their group box, with their
// place at 96 dots per inch, so that a change of DPI can move them.
struct Placed {
  // Child of a group box that Layout never moves.
  HWND control;
  // Not a rectangle: left and top hold x and y, right holds the width, bottom holds the height,
  // all at 96 DPI.
  RECT at;
};
// Filled by Add and read on WM_DPICHANGED. It is cleared at WM_NCDESTROY because it lives outside
// the form object.
std::vector<Placed> placed;

// Gives null for messages that come before WM_NCCREATE stores the pointer, and after WM_NCDESTROY
// clears it.
TForm1* FormOf(HWND window) { return reinterpret_cast<TForm1*>(GetWindowLongPtrW(window, GWLP_USERDATA)); }

void SetBounds(HWND control, int x, int y, int width, int height) {
  SetWindowPos(control, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

RECT ClientOf(HWND window) {
  RECT client;
  GetClientRect(window, &client);
  return client;
}

}  // namespace

// The form's controls over this window's.
struct TForm1::Controls {
  // Wrappers over the window handles built in Build. Their declaration order is the order of the
  // brace initializer in Build and of Form().
  GroupBox GroupBox4;
  RadioButton rb1, rb2, rb3, rb4, rb5;
  Edit editRate, editHH, editWW, editH, editW, editQH, editQW;
  RadioButton rbname1;
  ProgressBar ProgressBar1;
  Memo Memo1;
  ShellTree ShellTreeView1;
  FileList FileListBox1;
  Image Image1;
  BatchWatch batchWatch;
  Messages messages;

  // Lists the wrappers in the order form::Form1Controls takes them. A change in either list must
  // be made in both.
  form::Form1Controls Form() {
    return {GroupBox4,      rb1,          rb2,    rb3,        rb4,     rb5,     editRate,     editHH,
            editWW,         editH,        editW,  editQH,     editQW,  rbname1, ProgressBar1, Memo1,
            ShellTreeView1, FileListBox1, Image1, batchWatch, messages};
  }
};

// Registers the form class, the image class and the panel classes before creating the window.
// WM_CREATE runs Build, which creates those controls. There is no WS_VISIBLE, so the window starts
// hidden. The result is null if creation fails.
TForm1* TForm1::Create(HINSTANCE instance) {
  WNDCLASSW form{};
  form.lpfnWndProc = Procedure;
  form.hInstance = instance;
  form.lpszClassName = kFormClass;
  form.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
  form.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  form.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  RegisterClassW(&form);
  Image::Register(instance);
  RegisterPanels(instance);
  const HWND window = CreateWindowExW(0, kFormClass, Utf16(texts::kWindowCaption).c_str(), kFormStyle, CW_USEDEFAULT,
                                      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
  return window ? FormOf(window) : nullptr;
}

TForm1::TForm1(HWND window) : window_(window) {}

LRESULT CALLBACK TForm1::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The form object is made on the first message that carries this window. Messages sent earlier
  // get default handling through the null check.
  if (message == WM_NCCREATE) SetWindowLongPtrW(window, GWLP_USERDATA, LONG_PTR(new TForm1(window)));
  TForm1* form = FormOf(window);
  if (!form) return DefWindowProcW(window, message, wParam, lParam);
  const LRESULT result = form->Handle(message, wParam, lParam);
  // Handle has already released the controls and GDI objects. The user data is cleared before the
  // delete, so a later message cannot reach a freed object.
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    delete form;
  }
  return result;
}

// The top-level error handler: an error of a handler is shown, and the window goes on.
template <class Handler>
void TForm1::Guarded(Handler&& handler) {
  // Only std::exception is caught. It needs controls_ to exist, because the message box comes from
  // its Messages.
  try {
    handler();
  } catch (const std::exception& error) {
    controls_->messages.ShowError(error.what());
  }
}

LRESULT TForm1::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      Build();
      return 0;
    case WM_SIZE:
      Layout();
      return 0;
    // The least tracking size is the scaled 800x600 client area turned into an outer window size
    // with the current DPI's frame metrics.
    case WM_GETMINMAXINFO: {
      RECT outer{0, 0, Scaled(kClientWidth), Scaled(kClientHeight)};
      AdjustWindowRectExForDpi(&outer, kFormStyle, FALSE, 0, UINT(dpi_));
      auto& limits = *reinterpret_cast<MINMAXINFO*>(lParam);
      limits.ptMinTrackSize = {outer.right - outer.left, outer.bottom - outer.top};
      return 0;
    }
    // The new DPI is in the high word of wParam. Only the controls in placed are moved and given
    // the new font here. The suggested rectangle then resizes the window, and the WM_SIZE it
    // raises lets Layout place everything else at the new scale.
    case WM_DPICHANGED: {
      dpi_ = HIWORD(wParam);
      MakeFonts();
      for (const Placed& control : placed) {
        // at.right and at.bottom are passed as width and height, as Add stored them.
        SetBounds(control.control, Scaled(control.at.left), Scaled(control.at.top), Scaled(control.at.right),
                  Scaled(control.at.bottom));
        SendMessageW(control.control, WM_SETFONT, WPARAM(font_), TRUE);
      }
      const RECT& suggested = *reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(window_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                   suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    // lParam is the splitter's move in pixels, turned into 96-DPI units: 30 pixels at 144 DPI is
    // MulDiv(30, 96, 144) = 20. Moving the horizontal splitter down shrinks the bottom area, and
    // moving the vertical one right widens the tree. Layout clamps both values.
    case kSplitterMoved: {
      const int moved = MulDiv(int(lParam), 96, dpi_);
      if (int(wParam) == kSplitter1) bottomHeight_ -= moved;
      if (int(wParam) == kSplitter2) treeWidth_ += moved;
      Layout();
      return 0;
    }
    // While a batch runs, BatchWatch::Check drops WM_COMMAND. This test also covers commands sent
    // directly to the window.
    case WM_COMMAND:
      if (controls_ && !busy_) Command(LOWORD(wParam), HIWORD(wParam), HWND(lParam));
      return 0;
    case WM_DROPFILES: {
      // A folder or a picture dropped on the window is opened as if given on the command line.
      const auto drop = HDROP(wParam);
      // The first call gives the name's length without its terminator, so one character is added
      // for it. The string is then cut to the length actually copied.
      std::wstring path(size_t(DragQueryFileW(drop, 0, nullptr, 0)) + 1, L'\0');
      path.resize(DragQueryFileW(drop, 0, path.data(), UINT(path.size())));
      // Index 0xFFFFFFFF asks for the number of dropped files. Only a single file or folder is
      // opened. The drop handle is freed first in every case.
      const bool one = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) == 1;
      DragFinish(drop);
      if (one && !busy_) Open(path);
      return 0;
    }
    // Closing is refused while a batch runs, so the controls a batch is using cannot be destroyed
    // under it.
    case WM_CLOSE:
      if (!busy_) DestroyWindow(window_);
      return 0;
    // Only the shell tree's notifications are passed on. Its Notify result is returned, for
    // example to accept or refuse an edited label, and every other notification gets 0.
    case WM_NOTIFY: {
      const auto& header = *reinterpret_cast<const NMHDR*>(lParam);
      LRESULT result = 0;
      if (controls_ && !busy_ && header.hwndFrom == ShellTreeView1)
        Guarded([&] { result = controls_->ShellTreeView1.Notify(header); });
      return result;
    }
    // The file list is the only owner-drawn control created here, so every measure request gets
    // its scaled item height.
    case WM_MEASUREITEM:
      reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = UINT(Scaled(kItemHeight));
      return TRUE;
    case WM_DRAWITEM:
      if (controls_) controls_->FileListBox1.DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    // The read-only log edit asks through WM_CTLCOLORSTATIC. It gets the log colours and the
    // form's own brush. The overwrite warning gets red text, and other static text is drawn
    // transparent over the button face.
    case WM_CTLCOLORSTATIC: {
      const auto dc = HDC(wParam);
      if (HWND(lParam) == Memo1) {
        SetTextColor(dc, kLogText);
        SetBkColor(dc, kLogBackground);
        return LRESULT(logBackground_);
      }
      SetTextColor(dc, HWND(lParam) == Warning ? kWarningText : GetSysColor(COLOR_WINDOWTEXT));
      SetBkMode(dc, TRANSPARENT);
      return LRESULT(GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    // form_ goes before the controls it was built from. The fonts and brush are deleted only after
    // that, while no wrapper that could still use them remains.
    case WM_NCDESTROY:
      form_.reset();
      controls_.reset();
      placed.clear();
      if (font_) DeleteObject(font_);
      if (percentFont_) DeleteObject(percentFont_);
      if (logBackground_) DeleteObject(logBackground_);
      return 0;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

// The old fonts are deleted before the new ones are made.
void TForm1::MakeFonts() {
  if (font_) DeleteObject(font_);
  if (percentFont_) DeleteObject(percentFont_);
  // "MS Sans Serif", 8 points; a font with the Chinese characters stands in where it has none.
  const auto make = [](int height) {
    // A negative height asks for that character height in pixels. 11 pixels at 96 DPI is about 8
    // points, and at 144 DPI Scaled(11) = MulDiv(11, 144, 96) = 17 after rounding.
    return CreateFontW(-height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"MS Sans Serif");
  };
  font_ = make(Scaled(11));
  percentFont_ = make(Scaled(13));
}

// Takes coordinates at 96 DPI and scales them for the control. The id goes in as the child's menu
// handle, so WM_COMMAND and GetDlgItem find it. Controls created with zero size are left for
// Layout, and direct children of the form are not stored. Only children of a group box with a
// given size go into placed.
HWND TForm1::Add(HWND parent, const wchar_t* windowClass, const char* text, DWORD style, int id, int x, int y,
                 int width, int height, DWORD extendedStyle) {
  const HWND control =
      CreateWindowExW(extendedStyle, windowClass, Utf16(text).c_str(), WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style,
                      Scaled(x), Scaled(y), Scaled(width), Scaled(height), parent, HMENU(INT_PTR(id)),
                      HINSTANCE(GetWindowLongPtrW(window_, GWLP_HINSTANCE)), nullptr);
  SendMessageW(control, WM_SETFONT, WPARAM(font_), FALSE);
  if (parent != window_ && (width || height)) placed.push_back({control, {x, y, width, height}});
  return control;
}

// The order matters. The DPI comes first because every Scaled call uses it, and the fonts come
// before Add sends them. The panels must exist before the wrappers look up their children, and
// form_ must exist before Start selects the desktop and raises the tree's change handler.
void TForm1::Build() {
  dpi_ = int(GetDpiForWindow(window_));
  MakeFonts();
  logBackground_ = CreateSolidBrush(kLogBackground);
  BuildToolBar();
  BuildBrowsingArea();
  Splitter1 = CreateSplitter(window_, kSplitter1, SplitterDirection::UpDown);
  GroupBox2 = CreateGroupBox(window_, kGroupBox2, L"", font_);
  BuildSettingsPanel();
  BuildProcessingPanel();
  BuildNamingPanel();

  // Every edit the form wraps sits in the settings box, so GetDlgItem looks each one up there by
  // id.
  const auto edit = [&](int id) { return Edit(GetDlgItem(GroupBox3, id)); };
  const auto radio = [&](HWND box, int id) { return RadioButton(GetDlgItem(box, id)); };
  // Each initializer takes the member in declaration order. Moving one in either place binds a
  // handle to the wrong member.
  controls_.reset(new Controls{GroupBox(GroupBox4),
                               radio(GroupBox3, kRb1),
                               radio(GroupBox3, kRb2),
                               radio(GroupBox3, kRb3),
                               radio(GroupBox3, kRb4),
                               radio(GroupBox3, kRb5),
                               edit(kEditRate),
                               edit(kEditHH),
                               edit(kEditWW),
                               edit(kEditH),
                               edit(kEditW),
                               edit(kEditQH),
                               edit(kEditQW),
                               radio(GroupBox6, kRbname1),
                               ProgressBar(ProgressBar1),
                               Memo(Memo1),
                               ShellTree(ShellTreeView1, Scaled(kIndentation)),
                               FileList(FileListBox1, Scaled(kItemHeight)),
                               Image(Image1),
                               BatchWatch(StopHint, busy_),
                               Messages(window_)});
  form_ = std::make_unique<form::Form1>(controls_->Form());
  controls_->ShellTreeView1.SetChangeHandler([this] { Guarded([&] { form_->ShellTreeView1Change(); }); });
  controls_->FileListBox1.SetChangeHandler([this] { Guarded([&] { form_->FileListBox1Change(); }); });

  // Sizing the window here raises WM_SIZE, so Layout places the controls before the tree is filled
  // and FormCreate runs.
  RECT outer{0, 0, Scaled(kClientWidth), Scaled(kClientHeight)};
  AdjustWindowRectExForDpi(&outer, kFormStyle, FALSE, 0, UINT(dpi_));
  SetWindowPos(window_, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  controls_->ShellTreeView1.Start();
  Guarded([&] { form_->FormCreate(); });
  DragAcceptFiles(window_, TRUE);
}

// A relative path is resolved against the current directory into a buffer of 32768 characters. The
// string is then cut to the returned length, and a failure gives 0, so an empty path is passed on.
void TForm1::Open(const std::wstring& path) {
  std::wstring absolute(32768, L'\0');
  absolute.resize(GetFullPathNameW(path.c_str(), DWORD(absolute.size()), absolute.data(), nullptr));
  Guarded([&] { form_->Open(Utf8(absolute)); });
}

void TForm1::BuildToolBar() {
  // Shown in the tool bar while a batch runs.
  StopHint = Add(window_, WC_STATICW, texts::kEscStops, SS_LEFT | SS_NOPREFIX | SS_CENTERIMAGE, kLabel,
                 8 + 98 + 8 + 100 + 8 + 94 + 24, 4, 200, kButtonHeight);
  // It stays hidden until BatchWatch::Begin shows it.
  ShowWindow(StopHint, SW_HIDE);
  // CCS_NORESIZE and CCS_NOPARENTALIGN keep the tool bar at the bounds Layout gives it, instead of
  // letting it size itself.
  ToolBar1 = Add(window_, TOOLBARCLASSNAMEW, "",
                 TBSTYLE_FLAT | TBSTYLE_LIST | CCS_NODIVIDER | CCS_NORESIZE | CCS_NOPARENTALIGN | TBSTYLE_TOOLTIPS,
                 kToolBar1, 0, 0, 0, 0);
  SendMessageW(ToolBar1, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  SendMessageW(ToolBar1, TB_SETIMAGELIST, 0, 0);
  const struct {
    int id;
    const char* caption;
    int width;
  } buttons[] = {{kSpeedButton1, texts::kShrinkOne, 98},
                 {kSpeedButton2, texts::kShrinkAll, 100},
                 {kSpeedButton3, texts::kExit, 94}};
  // All captions are made before any pointer is taken. Growing the vector later could move the
  // strings and leave the buttons' text pointers dangling.
  std::vector<std::wstring> captions;
  for (const auto& button : buttons) captions.push_back(Utf16(button.caption));
  // Each button after an 8-pixel gap: a blank, disabled button, since a flat tool bar draws
  // its separators as lines.
  std::vector<TBBUTTON> items;
  for (size_t i = 0; i < std::size(buttons); ++i) {
    // Gap buttons have ids kGap, kGap + 1, kGap + 2 and state 0, so they stay disabled and cannot
    // be pressed.
    items.push_back({I_IMAGENONE, kGap + int(i), 0, BTNS_BUTTON, {}, 0, 0});
    items.push_back({I_IMAGENONE,
                     buttons[i].id,
                     TBSTATE_ENABLED,
                     BTNS_BUTTON | BTNS_SHOWTEXT | BTNS_NOPREFIX,
                     {},
                     0,
                     INT_PTR(captions[i].c_str())});
  }
  SendMessageW(ToolBar1, TB_ADDBUTTONSW, items.size(), LPARAM(items.data()));
  // This sets a common size first, then each button's own width. At 120 DPI, a 98-pixel button
  // becomes MulDiv(98, 120, 96) = 123 pixels.
  SendMessageW(ToolBar1, TB_SETBUTTONSIZE, 0, MAKELPARAM(Scaled(94), Scaled(kButtonHeight)));
  const auto setWidth = [&](int id, int width) {
    TBBUTTONINFOW size{};
    size.cbSize = sizeof size;
    size.dwMask = TBIF_SIZE;
    size.cx = WORD(Scaled(width));
    SendMessageW(ToolBar1, TB_SETBUTTONINFOW, WPARAM(id), LPARAM(&size));
  };
  for (size_t i = 0; i < std::size(buttons); ++i) {
    setWidth(kGap + int(i), kSeparatorWidth);
    setWidth(buttons[i].id, buttons[i].width);
  }
}

void TForm1::BuildBrowsingArea() {
  GroupBox1 = CreateGroupBox(window_, kGroupBox1, L"", font_);
  // TVS_EDITLABELS allows the in-place rename that ShellTree handles through the notifications
  // passed on in WM_NOTIFY.
  ShellTreeView1 = Add(GroupBox1, WC_TREEVIEWW, "",
                       WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_EDITLABELS | TVS_SHOWSELALWAYS | TVS_INFOTIP,
                       kShellTreeView1, 0, 0, 0, 0, WS_EX_CLIENTEDGE);
  Splitter2 = CreateSplitter(GroupBox1, kSplitter2, SplitterDirection::LeftRight);
  // The list is owner-drawn with fixed-height items, answered through WM_MEASUREITEM and
  // WM_DRAWITEM. LBS_NOINTEGRALHEIGHT keeps the exact height Layout gives it.
  FileListBox1 = Add(GroupBox1, WC_LISTBOXW, "",
                     WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT,
                     kFileListBox1, 0, 0, 0, 0, WS_EX_CLIENTEDGE);
  GroupBox5 = CreateGroupBox(GroupBox1, kGroupBox5, Utf16(texts::kPreview), font_);
  Image1 = Image::Create(GroupBox5, kImage1, font_);
}

// All positions are at 96 DPI inside the settings box, so each control is stored in placed. The
// first radio opens the group with WS_GROUP, and CheckRadioButton then checks kRb1 across the id
// range kRb1..kRb5. That range, like the test in Command, assumes the five ids are consecutive.
void TForm1::BuildSettingsPanel() {
  GroupBox3 = CreateGroupBox(GroupBox2, kGroupBox3, Utf16(texts::kSettings), font_);
  const HWND box = GroupBox3;
  const auto radio = [&](int id, const char* caption, int x, int y, int width, DWORD group = 0) {
    Add(box, WC_BUTTONW, caption, BS_AUTORADIOBUTTON | WS_TABSTOP | group, id, x, y, width, 17);
  };
  const auto field = [&](int id, int x, int y) {
    Add(box, WC_EDITW, "100", ES_AUTOHSCROLL | WS_TABSTOP | WS_BORDER, id, x, y, 41, 19);
  };
  const auto label = [&](const char* text, int x, int y, int width) {
    return Add(box, WC_STATICW, text, SS_LEFT | SS_NOPREFIX, kLabel, x, y, width, 15);
  };
  radio(kRb1, texts::kByPercent, 16, 32, 100, WS_GROUP);
  field(kEditRate, 120, 32);
  // The percent sign alone gets the larger font made in MakeFonts.
  SendMessageW(label(texts::kPercentSign, 168, 32, 20), WM_SETFONT, WPARAM(percentFont_), FALSE);
  radio(kRb2, texts::kByHeight, 16, 58, 100);
  field(kEditHH, 120, 56);
  radio(kRb3, texts::kByWidth, 16, 82, 100);
  field(kEditWW, 120, 80);
  radio(kRb4, texts::kCustom, 16, 107, 66);
  label(texts::kHeight, 88, 108, 30);
  field(kEditH, 120, 104);
  label(texts::kWidth, 88, 131, 30);
  field(kEditW, 120, 128);
  radio(kRb5, texts::kBoundByRatio, 16, 152, 185);
  label(texts::kHeightBound, 36, 174, 80);
  field(kEditQH, 120, 170);
  label(texts::kWidthBound, 35, 194, 80);
  field(kEditQW, 120, 192);
  CheckRadioButton(box, kRb1, kRb5, kRb1);
}

void TForm1::BuildProcessingPanel() {
  GroupBox4 = CreateGroupBox(GroupBox2, kGroupBox4, Utf16(texts::kProcessing), font_);
  ProgressBar1 = Add(GroupBox4, PROGRESS_CLASSW, "", 0, kProgressBar1, 0, 0, 0, 0);
  Memo1 =
      Add(GroupBox4, WC_EDITW, "",
          ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | ES_AUTOHSCROLL | WS_VSCROLL | WS_HSCROLL, kMemo1, 0, 0, 0, 0);
}

void TForm1::BuildNamingPanel() {
  GroupBox6 = CreateGroupBox(GroupBox2, kGroupBox6, Utf16(texts::kNaming), font_);
  const HWND box = GroupBox6;
  // Three radios from kRbname1 to kRbname3 make up the naming group. The second starts checked,
  // while the third and its folder edit start disabled.
  Add(box, WC_BUTTONW, texts::kOverwrite, BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP, kRbname1, 24, 32, 86, 17);
  Warning = Add(box, WC_STATICW, texts::kOverwriteWarning, SS_LEFT | SS_NOPREFIX, kLabel, 112, 32, 90, 15);
  Add(box, WC_BUTTONW, texts::kSuffixInFolder, BS_AUTORADIOBUTTON, kRbname2, 24, 64, 180, 17);
  Add(box, WC_STATICW, texts::kSuffixLabel, SS_LEFT | SS_NOPREFIX, kLabel, 48, 88, 72, 15);
  Add(box, WC_EDITW, "_s", ES_READONLY | WS_BORDER | WS_DISABLED, kEdit2, 122, 82, 25, 19);
  Add(box, WC_BUTTONW, texts::kCustomFolder, BS_AUTORADIOBUTTON | WS_DISABLED, kRbname3, 24, 120, 180, 17);
  Add(box, WC_EDITW, "", ES_READONLY | WS_BORDER | WS_DISABLED, kEdit1, 48, 144, 121, 19);
  const HWND choose = Add(box, WC_BUTTONW, "...", BS_PUSHBUTTON | BS_FLAT, kSpeedButton4, 176, 144, 20, 20);
  CheckRadioButton(box, kRbname1, kRbname3, kRbname2);
  // The button's hint.
  const HWND tip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, window_, nullptr,
                                   HINSTANCE(GetWindowLongPtrW(window_, GWLP_HINSTANCE)), nullptr);
  const std::wstring hint = Utf16(texts::kChooseFolder);
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  // TTF_IDISHWND makes uId the button's handle rather than a number. TTF_SUBCLASS lets the tooltip
  // watch the button's mouse messages itself.
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = box;
  tool.uId = UINT_PTR(choose);
  tool.lpszText = const_cast<wchar_t*>(hint.c_str());
  SendMessageW(tip, TTM_ADDTOOLW, 0, LPARAM(&tool));
}

// Places the regions as the form stores them: tool bar at the top, the bottom area of
// 250 pixels under its splitter, the browsing area filling the rest.
void TForm1::Layout() {
  // Nothing is placed until Build has made the bottom area.
  if (!GroupBox2) return;
  const RECT client = ClientOf(window_);
  const int width = client.right, height = client.bottom;
  const int toolBar = Scaled(kToolBarHeight), splitter = Scaled(kSplitter1Height), margin = Scaled(kInnerMargin);
  // bottomHeight_ is clamped in 96-DPI units and written back. At a 600-pixel client height at 96
  // DPI, the upper limit is 600 - 43 - 6 - 60 = 491, so the default 250 stays.
  bottomHeight_ =
      std::clamp(bottomHeight_, 0,
                 std::max(0, MulDiv(height, 96, dpi_) - kToolBarHeight - kSplitter1Height - kLeastBrowsingHeight));
  const int bottom = Scaled(bottomHeight_);
  SetBounds(ToolBar1, 0, 0, width, toolBar);
  // HWND_TOP keeps the hint above the tool bar it overlaps.
  SetWindowPos(StopHint, HWND_TOP, Scaled(8 + 98 + 8 + 100 + 8 + 94 + 24), Scaled(4), Scaled(200),
               Scaled(kButtonHeight), SWP_NOACTIVATE);
  SetBounds(GroupBox1, 0, toolBar, width, height - toolBar - splitter - bottom);
  SetBounds(Splitter1, 0, height - bottom - splitter, width, splitter);
  SetBounds(GroupBox2, 0, height - bottom, width, bottom);

  const RECT browsing = ClientOf(GroupBox1);
  const int inside = browsing.bottom - 2 * margin;
  const int preview = Scaled(kPreviewBoxWidth);
  // The tree may not be narrower than 30 units, nor so wide that the preview and 60 units of list
  // no longer fit. With an 800-unit browsing area, the largest width is 800 - 215 - 60 = 525.
  treeWidth_ = std::clamp(treeWidth_, kLeastTreeWidth,
                          std::max(kLeastTreeWidth, MulDiv(browsing.right, 96, dpi_) - kPreviewBoxWidth - 60));
  const int tree = Scaled(treeWidth_), bar = Scaled(kSplitter2Width);
  SetBounds(ShellTreeView1, margin, margin, tree, inside);
  SetBounds(Splitter2, margin + tree, margin, bar, inside);
  // The file list gets the width left between the splitter and the preview box.
  SetBounds(FileListBox1, margin + tree + bar, margin, browsing.right - 2 * margin - tree - bar - preview, inside);
  SetBounds(GroupBox5, browsing.right - margin - preview, margin, preview, inside);
  const int caption = Scaled(kCaptionHeight);
  // The image starts below the preview box's caption and keeps a margin on each side.
  SetBounds(Image1, margin, caption, preview - 2 * margin, inside - caption - margin);

  const RECT area = ClientOf(GroupBox2);
  const int boxes = area.bottom - 2 * margin;
  const int settings = Scaled(kSettingsBoxWidth), naming = Scaled(kNamingBoxWidth);
  SetBounds(GroupBox3, margin, margin, settings, boxes);
  // The processing box fills the width between the fixed settings and naming boxes.
  SetBounds(GroupBox4, margin + settings, margin, area.right - 2 * margin - settings - naming, boxes);
  SetBounds(GroupBox6, area.right - margin - naming, margin, naming, boxes);
  const RECT processing = ClientOf(GroupBox4);
  const int barHeight = Scaled(kProgressBarHeight);
  // The progress bar sits under the caption, and the log fills the box below it.
  SetBounds(ProgressBar1, margin, caption, processing.right - 2 * margin, barHeight);
  SetBounds(Memo1, margin, caption + barHeight, processing.right - 2 * margin,
            processing.bottom - caption - barHeight - margin);
}

void TForm1::Command(int id, int code, HWND control) {
  form::Form1& form = *form_;
  const auto run = [&](void (form::Form1::*handler)()) { Guarded([&] { (form.*handler)(); }); };
  switch (id) {
    case kSpeedButton1:
      return run(&form::Form1::SpeedButton1Click);
    case kSpeedButton2:
      return run(&form::Form1::SpeedButton2Click);
    case kSpeedButton3:
      // Exit destroys the window directly. Command is not reached while busy_ is set, so this
      // cannot end a running batch.
      DestroyWindow(window_);
      return;
    case kFileListBox1:
      return controls_->FileListBox1.Command(code);
  }
  // Only a radio that became checked is reported, as its place 1..5: kRb3 gives 3 - 1 + 1 = 3.
  if (id >= kRb1 && id <= kRb5 && code == BN_CLICKED && SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED)
    return Guarded([&] { form.rbClick(id - kRb1 + 1); });
  // Edit controls also send EN_CHANGE when their text is set from code, so a handler that sets
  // another field runs that field's handler too.
  if (code != EN_CHANGE) return;
  switch (id) {
    case kEditRate:
      return run(&form::Form1::editRateChange);
    case kEditHH:
      return run(&form::Form1::editHHChange);
    case kEditWW:
      return run(&form::Form1::editWWChange);
    case kEditH:
      return run(&form::Form1::editHChange);
    case kEditW:
      return run(&form::Form1::editWChange);
    case kEditQH:
      return run(&form::Form1::editQHChange);
    case kEditQW:
      return run(&form::Form1::editQWChange);
  }
}

}  // namespace ambrell::win32
