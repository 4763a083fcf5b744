// Drives ambrell.exe's window from outside, as a user would, for the tests under Wine.
//
//   form_driver.exe COMMAND...
//
// Waits for the window (class "TForm1", caption "Morvane") to be shown, then carries out each command in
// turn, printing what it reads, one line each, UTF-8:
//   set NAME TEXT      sets an edit's text (its check runs)          prints nothing
//   click NAME         clicks a button, radio button or tool button  prints nothing
//   text NAME          "text NAME <text>"
//   enabled NAME       "enabled NAME 0|1"
//   checked NAME       "checked NAME 0|1"
//   size NAME          "size NAME <width> <height>" of the control on the screen
//   tree               "item <depth> <text>" for each item shown
//   browse A B C...    expands the folder tree to the folder reached from the root through
//                      items whose texts are A, B, C (or, for A, contain it) and selects it
//   list               "list <name>" for each name listed
//   menu A B C... ; N  right-clicks the folder reached as for "browse" (without selecting
//                      it) and chooses the N-th entry of its menu (1: open, 2: rename)
//   edit-label TEXT    types TEXT into the label being edited and ends the edit
//   collapse A B C...  clicks the button that collapses the folder reached as for "browse"
//   drop PATH          drops the file or folder PATH on the window
//   pick NAME          selects the listed picture NAME
//   preview            "preview <width> <height>" of the picture shown
//   bar                "bar <visible> <min> <max> <position>"
//   memo               "memo <line>" for each line of the log
//   stop-after N       from now on, presses Esc once the log shows N lines (while the
//                      next commands go on, a batch among them)
//   exit               clicks "退出" and waits for the window to go
// Message boxes the window shows meanwhile are answered with OK and printed as
// "box <caption>|<text>". Names are the form's (editRate, rb4, SpeedButton2, …).
#include <windows.h>

#include <commctrl.h>
#include <shlobj.h>

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "control_ids.h"
#include "utf16.h"

namespace {

using namespace ambrell::win32;
using ambrell::Utf16;
using ambrell::Utf8;

constexpr DWORD kPatience = 60'000;  // ms to wait for the window or a folder to appear

const std::map<std::string, int> kControls = {
    {"SpeedButton1", kSpeedButton1},
    {"SpeedButton2", kSpeedButton2},
    {"SpeedButton3", kSpeedButton3},
    {"ShellTreeView1", kShellTreeView1},
    {"FileListBox1", kFileListBox1},
    {"Image1", kImage1},
    {"GroupBox4", kGroupBox4},
    {"rb1", kRb1},
    {"rb2", kRb2},
    {"rb3", kRb3},
    {"rb4", kRb4},
    {"rb5", kRb5},
    {"editRate", kEditRate},
    {"editHH", kEditHH},
    {"editWW", kEditWW},
    {"editH", kEditH},
    {"editW", kEditW},
    {"editQH", kEditQH},
    {"editQW", kEditQW},
    {"ProgressBar1", kProgressBar1},
    {"Memo1", kMemo1},
    {"rbname1", kRbname1},
    {"rbname2", kRbname2},
    {"rbname3", kRbname3},
    {"Edit1", kEdit1},
    {"Edit2", kEdit2},
};

std::mutex printing;

void Print(const std::string& line) {
  const std::lock_guard lock(printing);
  const std::string text = line + "\n";
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), DWORD(text.size()), &written, nullptr);
}

std::wstring TextOf(HWND window) {
  std::wstring text(32768, L'\0');
  text.resize(size_t(SendMessageW(window, WM_GETTEXT, text.size(), LPARAM(text.data()))));
  return text;
}

HWND Find(HWND form, int id) {
  struct Search {
    int id;
    HWND found;
  } search{id, nullptr};
  EnumChildWindows(
      form,
      [](HWND child, LPARAM context) {
        auto& s = *reinterpret_cast<Search*>(context);
        if (GetDlgCtrlID(child) != s.id) return TRUE;
        s.found = child;
        return FALSE;
      },
      LPARAM(&search));
  return search.found;
}

// Answers the window's message boxes as they come, until told to stop.
class BoxAnswerer {
 public:
  explicit BoxAnswerer(DWORD process) : process_(process), thread_([this] { Run(); }) {}
  ~BoxAnswerer() {
    stop_ = true;
    thread_.join();
  }

 private:
  void Run() {
    while (!stop_) {
      EnumWindows(
          [](HWND window, LPARAM context) {
            auto& self = *reinterpret_cast<BoxAnswerer*>(context);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            wchar_t name[16];
            GetClassNameW(window, name, 16);
            if (owner == self.process_ && IsWindowVisible(window) && lstrcmpW(name, L"#32770") == 0 &&
                self.answered_.insert(window).second) {
              const HWND message = GetDlgItem(window, 0xFFFF);
              Print("box " + Utf8(TextOf(window)) + "|" + Utf8(message ? TextOf(message) : L""));
              PostMessageW(window, WM_COMMAND, IDOK, 0);
            }
            return TRUE;
          },
          LPARAM(this));
      std::erase_if(answered_, [](HWND box) { return !IsWindow(box); });
      Sleep(20);
    }
  }

  DWORD process_;
  std::set<HWND> answered_;
  std::atomic<bool> stop_ = false;
  std::thread thread_;
};

// Memory in the window's process, for the tree view's messages that take a pointer.
class Remote {
 public:
  Remote(HWND window, size_t size) : size_(size) {
    DWORD id = 0;
    GetWindowThreadProcessId(window, &id);
    process_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, id);
    memory_ = VirtualAllocEx(process_, nullptr, size, MEM_COMMIT, PAGE_READWRITE);
  }
  ~Remote() {
    VirtualFreeEx(process_, memory_, 0, MEM_RELEASE);
    CloseHandle(process_);
  }
  char* at(size_t offset) const { return static_cast<char*>(memory_) + offset; }
  void Write(const void* bytes, size_t size, size_t offset) const {
    WriteProcessMemory(process_, at(offset), bytes, size, nullptr);
  }
  void Read(void* bytes, size_t size, size_t offset) const {
    ReadProcessMemory(process_, at(offset), bytes, size, nullptr);
  }

 private:
  size_t size_;
  HANDLE process_;
  void* memory_;
};

std::wstring ItemText(HWND tree, HTREEITEM item) {
  const Remote remote(tree, sizeof(TVITEMW) + 520 * sizeof(wchar_t));
  TVITEMW asked{};
  asked.mask = TVIF_TEXT;
  asked.hItem = item;
  asked.pszText = reinterpret_cast<wchar_t*>(remote.at(sizeof asked));
  asked.cchTextMax = 520;
  remote.Write(&asked, sizeof asked, 0);
  SendMessageW(tree, TVM_GETITEMW, 0, LPARAM(remote.at(0)));
  std::wstring text(520, L'\0');
  remote.Read(text.data(), text.size() * sizeof(wchar_t), sizeof asked);
  text.resize(wcslen(text.c_str()));
  return text;
}

HTREEITEM Next(HWND tree, HTREEITEM item, WPARAM which) {
  return HTREEITEM(SendMessageW(tree, TVM_GETNEXTITEM, which, LPARAM(item)));
}

void PrintTree(HWND tree, HTREEITEM item, int depth) {
  for (; item; item = Next(tree, item, TVGN_NEXT)) {
    Print("item " + std::to_string(depth) + " " + Utf8(ItemText(tree, item)));
    TVITEMW state{};
    state.mask = TVIF_STATE;
    state.hItem = item;
    state.stateMask = TVIS_EXPANDED;
    const Remote remote(tree, sizeof state);
    remote.Write(&state, sizeof state, 0);
    SendMessageW(tree, TVM_GETITEMW, 0, LPARAM(remote.at(0)));
    remote.Read(&state, sizeof state, 0);
    if (state.state & TVIS_EXPANDED) PrintTree(tree, Next(tree, item, TVGN_CHILD), depth + 1);
  }
}

// The child of `parent` whose text is `name`, or for the first step one containing it.
HTREEITEM ChildNamed(HWND tree, HTREEITEM parent, const std::wstring& name, bool containing) {
  SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, LPARAM(parent));
  for (HTREEITEM child = Next(tree, parent, TVGN_CHILD); child; child = Next(tree, child, TVGN_NEXT)) {
    const std::wstring text = ItemText(tree, child);
    if (containing ? text.find(name) != std::wstring::npos : lstrcmpiW(text.c_str(), name.c_str()) == 0) return child;
  }
  return nullptr;
}

// Looks for the first step among the root's children and their children.
HTREEITEM Browse(HWND tree, const std::vector<std::wstring>& steps) {
  const HTREEITEM root = Next(tree, nullptr, TVGN_ROOT);
  HTREEITEM item = ChildNamed(tree, root, steps[0], true);
  for (HTREEITEM place = Next(tree, root, TVGN_CHILD); !item && place; place = Next(tree, place, TVGN_NEXT))
    item = ChildNamed(tree, place, steps[0], true);
  for (size_t i = 1; item && i < steps.size(); ++i) item = ChildNamed(tree, item, steps[i], false);
  return item;
}

// The steps of "browse" and its kin, up to the next ";".
std::vector<std::wstring> Steps(const std::vector<std::wstring>& words, size_t& i) {
  std::vector<std::wstring> steps;
  while (i + 1 < words.size() && words[i + 1] != L";") steps.push_back(words[++i]);
  ++i;
  return steps;
}

// The tree's answer to where `point` (client coordinates) falls.
TVHITTESTINFO HitTest(HWND tree, POINT point) {
  TVHITTESTINFO hit{};
  hit.pt = point;
  const Remote remote(tree, sizeof hit);
  remote.Write(&hit, sizeof hit, 0);
  SendMessageW(tree, TVM_HITTEST, 0, LPARAM(remote.at(0)));
  remote.Read(&hit, sizeof hit, 0);
  return hit;
}

// Where an item's text is, in the tree's client coordinates.
RECT TextBounds(HWND tree, HTREEITEM item) {
  // The message takes the item in the rectangle's place.
  RECT bounds{};
  static_assert(sizeof item <= sizeof bounds);
  memcpy(&bounds, &item, sizeof item);
  const Remote remote(tree, sizeof bounds);
  remote.Write(&bounds, sizeof bounds, 0);
  SendMessageW(tree, TVM_GETITEMRECT, TRUE, LPARAM(remote.at(0)));
  remote.Read(&bounds, sizeof bounds, 0);
  return bounds;
}

// Right-clicks at `point` as the pointer would, the pointer moved there first. Posted: the
// window may answer with a menu of its own, which waits for input.
void RightClickAt(HWND window, POINT point) {
  POINT screen = point;
  ClientToScreen(window, &screen);
  SetCursorPos(screen.x, screen.y);
  PostMessageW(window, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(point.x, point.y));
  PostMessageW(window, WM_RBUTTONUP, 0, MAKELPARAM(point.x, point.y));
}

// The visible popup menu of the window's process, once it shows.
HWND WaitForMenu(HWND form) {
  DWORD process = 0;
  GetWindowThreadProcessId(form, &process);
  for (DWORD waited = 0; waited < kPatience; waited += 20) {
    for (HWND menu = FindWindowExW(nullptr, nullptr, L"#32768", nullptr); menu;
         menu = FindWindowExW(nullptr, menu, L"#32768", nullptr)) {
      DWORD owner = 0;
      GetWindowThreadProcessId(menu, &owner);
      if (owner == process && IsWindowVisible(menu)) return menu;
    }
    Sleep(20);
  }
  return nullptr;
}

void PressKey(HWND window, WPARAM key) {
  PostMessageW(window, WM_KEYDOWN, key, 1);
  PostMessageW(window, WM_KEYUP, key, 1 | (3u << 30));
}

size_t LogLines(HWND form) {
  const HWND memo = Find(form, kMemo1);
  std::wstring text(32768, L'\0');
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(memo, WM_GETTEXT, text.size(), LPARAM(text.data()), SMTO_NORMAL, kPatience, &length))
    return 0;
  text.resize(length);
  if (text.empty()) return 0;
  size_t lines = 1;
  for (size_t at = text.find(L"\r\n"); at != std::wstring::npos; at = text.find(L"\r\n", at + 2)) ++lines;
  return lines;
}

int Run(HWND form, const std::vector<std::wstring>& words) {
  std::vector<std::jthread> pressers;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string command = Utf8(words[i]);
    const auto control = [&] {
      const std::string name = Utf8(words.at(++i));
      const HWND found = Find(form, kControls.at(name));
      if (!found) Print("no control " + name);
      return std::pair{name, found};
    };
    if (command == "set") {
      const auto [name, edit] = control();
      const std::wstring text = words.at(++i);
      SendMessageW(edit, WM_SETTEXT, 0, LPARAM(text.c_str()));
    } else if (command == "click") {
      // The tool bar's buttons are no windows of their own: the tool bar tells the form.
      const std::string name = Utf8(words.at(i + 1));
      if (name.starts_with("SpeedButton")) {
        ++i;
        SendMessageW(form, WM_COMMAND, WPARAM(kControls.at(name)), LPARAM(Find(form, kToolBar1)));
      } else {
        SendMessageW(control().second, BM_CLICK, 0, 0);
      }
    } else if (command == "text") {
      const auto [name, window] = control();
      Print("text " + name + " " + Utf8(TextOf(window)));
    } else if (command == "enabled") {
      const auto [name, window] = control();
      Print("enabled " + name + " " + (IsWindowEnabled(window) ? "1" : "0"));
    } else if (command == "checked") {
      const auto [name, window] = control();
      Print("checked " + name + " " + (SendMessageW(window, BM_GETCHECK, 0, 0) == BST_CHECKED ? "1" : "0"));
    } else if (command == "size") {
      const auto [name, window] = control();
      RECT bounds{};
      GetWindowRect(window, &bounds);
      Print("size " + name + " " + std::to_string(bounds.right - bounds.left) + " " +
            std::to_string(bounds.bottom - bounds.top));
    } else if (command == "tree") {
      const HWND tree = Find(form, kShellTreeView1);
      PrintTree(tree, Next(tree, nullptr, TVGN_ROOT), 0);
    } else if (command == "browse") {
      const std::vector<std::wstring> steps = Steps(words, i);
      const HWND tree = Find(form, kShellTreeView1);
      const HTREEITEM folder = Browse(tree, steps);
      if (!folder) Print("no folder " + Utf8(steps.back()));
      SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, LPARAM(folder));
    } else if (command == "menu") {
      const std::vector<std::wstring> steps = Steps(words, i);
      const int entry = std::stoi(words.at(++i));
      const HWND tree = Find(form, kShellTreeView1);
      const HTREEITEM folder = Browse(tree, steps);
      if (!folder) Print("no folder " + Utf8(steps.back()));
      SendMessageW(tree, TVM_ENSUREVISIBLE, 0, LPARAM(folder));
      const RECT text = TextBounds(tree, folder);
      RightClickAt(tree, {(text.left + text.right) / 2, (text.top + text.bottom) / 2});
      const HWND menu = WaitForMenu(form);
      if (!menu) Print("no menu");
      for (int step = 0; step < entry; ++step) PressKey(menu, VK_DOWN);
      PressKey(menu, VK_RETURN);
    } else if (command == "edit-label") {
      const std::wstring text = words.at(++i);
      const HWND tree = Find(form, kShellTreeView1);
      HWND edit = nullptr;
      for (DWORD waited = 0; !edit && waited < kPatience; waited += 20) {
        edit = HWND(SendMessageW(tree, TVM_GETEDITCONTROL, 0, 0));
        if (!edit) Sleep(20);
      }
      if (!edit) Print("no label edit");
      SendMessageW(edit, WM_SETTEXT, 0, LPARAM(text.c_str()));
      SendMessageW(tree, TVM_ENDEDITLABELNOW, FALSE, 0);
    } else if (command == "collapse") {
      const std::vector<std::wstring> steps = Steps(words, i);
      const HWND tree = Find(form, kShellTreeView1);
      const HTREEITEM folder = Browse(tree, steps);
      if (!folder) Print("no folder " + Utf8(steps.back()));
      // In sight, and scrolled to the left end, where a deep folder's button is.
      SendMessageW(tree, TVM_ENSUREVISIBLE, 0, LPARAM(folder));
      SendMessageW(tree, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0), 0);
      const RECT text = TextBounds(tree, folder);
      POINT button{0, (text.top + text.bottom) / 2};
      while (button.x < text.left && !(HitTest(tree, button).flags & TVHT_ONITEMBUTTON)) ++button.x;
      if (button.x == text.left) {
        Print("no button");
        continue;
      }
      // Sent, not posted: a press on the button starts no drag, and the collapse is done when it returns.
      SendMessageW(tree, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(button.x, button.y));
      SendMessageW(tree, WM_LBUTTONUP, 0, MAKELPARAM(button.x, button.y));
    } else if (command == "list") {
      const HWND list = Find(form, kFileListBox1);
      const int count = int(SendMessageW(list, LB_GETCOUNT, 0, 0));
      for (int item = 0; item < count; ++item) {
        std::wstring name(size_t(SendMessageW(list, LB_GETTEXTLEN, item, 0)) + 1, L'\0');
        name.resize(size_t(SendMessageW(list, LB_GETTEXT, item, LPARAM(name.data()))));
        Print("list " + Utf8(name));
      }
    } else if (command == "drop") {
      // What the system hands a window when a file is dropped on it, made in the window's process.
      const std::wstring path = words.at(++i);
      DROPFILES header{};
      header.pFiles = sizeof header;
      header.fWide = TRUE;
      const size_t names = (path.size() + 2) * sizeof(wchar_t);
      const Remote remote(form, sizeof header + names);
      remote.Write(&header, sizeof header, 0);
      remote.Write(std::wstring(path + L'\0' + L'\0').data(), names, sizeof header);
      SendMessageW(form, WM_DROPFILES, WPARAM(remote.at(0)), 0);
    } else if (command == "pick") {
      const HWND list = Find(form, kFileListBox1);
      const std::wstring name = words.at(++i);
      const LRESULT item = SendMessageW(list, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(name.c_str()));
      SendMessageW(list, LB_SETCURSEL, WPARAM(item), 0);
      SendMessageW(GetParent(list), WM_COMMAND, MAKEWPARAM(kFileListBox1, LBN_SELCHANGE), LPARAM(list));
    } else if (command == "preview") {
      const HWND image = Find(form, kImage1);
      Print("preview " + std::to_string(INT_PTR(GetPropW(image, kPictureWidthProperty))) + " " +
            std::to_string(INT_PTR(GetPropW(image, kPictureHeightProperty))));
    } else if (command == "bar") {
      const HWND bar = Find(form, kProgressBar1);
      Print("bar " + std::to_string(IsWindowVisible(bar) ? 1 : 0) + " " +
            std::to_string(SendMessageW(bar, PBM_GETRANGE, TRUE, 0)) + " " +
            std::to_string(SendMessageW(bar, PBM_GETRANGE, FALSE, 0)) + " " +
            std::to_string(SendMessageW(bar, PBM_GETPOS, 0, 0)));
    } else if (command == "memo") {
      const std::wstring text = TextOf(Find(form, kMemo1));
      for (size_t at = 0; at < text.size();) {
        const size_t end = std::min(text.find(L"\r\n", at), text.size());
        Print("memo " + Utf8(text.substr(at, end - at)));
        at = end + 2;
      }
    } else if (command == "stop-after") {
      const size_t lines = size_t(std::stoul(words.at(++i)));
      pressers.emplace_back([form, lines](std::stop_token done) {
        while (!done.stop_requested() && LogLines(form) < lines) Sleep(5);
        if (!done.stop_requested()) PostMessageW(form, WM_KEYDOWN, VK_ESCAPE, 1);
      });
    } else if (command == "exit") {
      PostMessageW(form, WM_COMMAND, WPARAM(kSpeedButton3), LPARAM(Find(form, kToolBar1)));
      for (DWORD waited = 0; IsWindow(form) && waited < kPatience; waited += 20) Sleep(20);
    } else {
      Print("unknown command " + command);
      return 2;
    }
  }
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // The window is shown once it is built.
  HWND form = nullptr;
  for (DWORD waited = 0; !form && waited < kPatience; waited += 50) {
    form = FindWindowW(kFormClass, L"Morvane");
    if (form && !IsWindowVisible(form)) form = nullptr;
    if (!form) Sleep(50);
  }
  if (!form) {
    Print("no window");
    return 1;
  }
  DWORD process = 0;
  GetWindowThreadProcessId(form, &process);
  const BoxAnswerer answerer(process);
  // Every command but "exit" waits for the window to handle it, so that a box it showed has
  // been answered when it returns.
  return Run(form, {argv + 1, argv + argc});
}
