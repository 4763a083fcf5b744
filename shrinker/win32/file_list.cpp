/*
 * Fills an owner-drawn list box with the JPEG files of one folder and answers which file is
 * selected. SetFolder enumerates and sorts the names first, then adds them to the box and to
 * names_ in the same order, so list index i and names_[i] name the same file. SelectedFilePath,
 * SelectFile and DrawItem all rely on that pairing. The change handler runs after a refill, on a
 * user selection change forwarded through Command, and after SelectFile. The small file icon is
 * fetched once in the constructor and destroyed in the destructor.
 */
#include "file_list.h"

#include <shellapi.h>

#include <algorithm>
#include <stdexcept>

#include "file_io.h"
#include "utf16.h"

namespace ambrell::win32 {
namespace {

// When a folder has 101 or more matching names, the wait pointer shows while the box is filled.
constexpr int kBusyPointerFrom = 101;

bool IsJpegName(const std::wstring& name) {
  // A name shorter than four characters cannot end in ".jpg". The last argument makes the match
  // ignore case, so "a.JPG" is accepted.
  if (name.size() < 4) return false;
  return CompareStringOrdinal(name.c_str() + name.size() - 4, 4, L".jpg", 4, TRUE) == CSTR_EQUAL;
}

std::vector<std::wstring> JpegFilesIn(const std::wstring& folder) {
  std::wstring pattern = folder;
  // A separator is added only when missing: "C:\Pics" becomes "C:\Pics\*", while "C:\" becomes
  // "C:\*".
  if (!pattern.ends_with(L'\\')) pattern += L'\\';
  pattern += L'*';
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr,
                                         FIND_FIRST_EX_LARGE_FETCH);
  // A failed search throws the system's text. Because SetFolder calls this before changing
  // anything, the list and folder_ stay as they were.
  if (search == INVALID_HANDLE_VALUE) throw std::runtime_error(SystemErrorText(int(GetLastError())));
  std::vector<std::wstring> names;
  // Directories are skipped, which includes the "." and ".." entries, as are hidden and system
  // files.
  constexpr DWORD kLeftOut = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  do {
    if (!(found.dwFileAttributes & kLeftOut) && IsJpegName(found.cFileName)) names.emplace_back(found.cFileName);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  std::sort(names.begin(), names.end(), [](const std::wstring& a, const std::wstring& b) {
    const int order =
        CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.c_str(), int(a.size()), b.c_str(), int(b.size()));
    // Names equal when case is ignored are ordered by exact code units, so "A.jpg" comes before
    // "a.jpg" and the order is the same every time.
    return order != CSTR_EQUAL ? order == CSTR_LESS_THAN : a < b;
  });
  return names;
}

}  // namespace

FileList::FileList(HWND list, int itemHeight) : list_(list), itemHeight_(itemHeight) {
  SHFILEINFOW info{};
  // SHGFI_USEFILEATTRIBUTES means no real file named "file" has to exist. If the call fails,
  // fileIcon_ stays null and DrawItem leaves the icon out.
  if (SHGetFileInfoW(L"file", FILE_ATTRIBUTE_NORMAL, &info, sizeof info,
                     SHGFI_USEFILEATTRIBUTES | SHGFI_ICON | SHGFI_SMALLICON))
    fileIcon_ = info.hIcon;
}

FileList::~FileList() {
  if (fileIcon_) DestroyIcon(fileIcon_);
}

void FileList::SetFolder(const std::string& folder) {
  // An empty path, or the folder already shown, does nothing: there is no re-read and no handler
  // call.
  if (folder.empty() || folder == folder_) return;
  const std::vector<std::wstring> names = JpegFilesIn(Utf16(folder));
  folder_ = folder;
  names_.clear();
  // Redrawing is off while the box is emptied and refilled. It is switched back on and the box
  // invalidated afterwards, so the list paints once.
  SendMessageW(list_, WM_SETREDRAW, FALSE, 0);
  SendMessageW(list_, LB_RESETCONTENT, 0, 0);
  // SetCursor returns the pointer it replaces, which is put back once the box is filled.
  const HCURSOR pointer = names.size() >= kBusyPointerFrom ? SetCursor(LoadCursorW(nullptr, IDC_WAIT)) : nullptr;
  for (const std::wstring& name : names) {
    SendMessageW(list_, LB_ADDSTRING, 0, LPARAM(name.c_str()));
    names_.push_back(Utf8(name));
  }
  if (pointer) SetCursor(pointer);
  SendMessageW(list_, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list_, nullptr, TRUE);
  // The reset cleared the selection, so the handler runs with nothing selected.
  Changed();
}

std::string FileList::SelectedFilePath() const {
  const LRESULT selected = SendMessageW(list_, LB_GETCURSEL, 0, 0);
  // With no selection the path is empty; the browsing code returns early on an empty path.
  if (selected == LB_ERR) return {};
  // at() throws if the box ever holds more items than names_.
  const std::string& name = names_.at(size_t(selected));
  // A folder that already ends in the separator, as a drive root can, gets no second one.
  return folder_.ends_with(kFolderSeparator) ? folder_ + name : folder_ + kFolderSeparator + name;
}

// The caller receives its own copy of the names.
std::vector<std::string> FileList::ListedNames() const { return names_; }

void FileList::SelectFile(const std::string& name) {
  const auto found = std::find(names_.begin(), names_.end(), name);
  // The match is exact, case included. An unknown name leaves the selection alone and runs no
  // handler.
  if (found == names_.end()) return;
  // Setting the selection by message raises no LBN_SELCHANGE, so the handler is called explicitly.
  SendMessageW(list_, LB_SETCURSEL, WPARAM(found - names_.begin()), 0);
  Changed();
}

void FileList::Command(int code) {
  if (code == LBN_SELCHANGE) Changed();
}

void FileList::DrawItem(const DRAWITEMSTRUCT& item) const {
  // An item ID of -1 means there is no item to draw, as with an empty list that has focus.
  if (item.itemID == UINT(-1)) return;
  const bool selected = item.itemState & ODS_SELECTED;
  FillRect(item.hDC, &item.rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  const int iconSize = GetSystemMetrics(SM_CXSMICON);
  // The icon is centred vertically. For example, a 20-pixel row with a 16-pixel icon puts the icon
  // 2 pixels below the row's top.
  const int top = item.rcItem.top + (item.rcItem.bottom - item.rcItem.top - iconSize) / 2;
  if (fileIcon_) DrawIconEx(item.hDC, item.rcItem.left + 2, top, fileIcon_, iconSize, iconSize, 0, nullptr, DI_NORMAL);
  const std::wstring name = Utf16(names_.at(item.itemID));
  RECT text = item.rcItem;
  // The icon starts 2 pixels in, so the text begins 4 pixels after the icon's right edge.
  text.left += iconSize + 6;
  SetBkMode(item.hDC, TRANSPARENT);
  SetTextColor(item.hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  // DT_NOPREFIX shows an '&' in a file name as it is, rather than as an underline.
  DrawTextW(item.hDC, name.c_str(), int(name.size()), &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  if (item.itemState & ODS_FOCUS) DrawFocusRect(item.hDC, &item.rcItem);
}

void FileList::Changed() {
  // With no handler set, changes go unreported.
  if (changeHandler_) changeHandler_();
}

}  // namespace ambrell::win32
