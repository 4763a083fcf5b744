/*
 * Shows the shell namespace as a tree view rooted at the desktop and reports the selected folder
 * as a path. Each tree item's lParam points to a Node that holds the item's absolute ID list and a
 * flag saying whether its children have been read. nodes_ owns every Node and frees their ID lists
 * in the destructor. Children are read lazily by ReadChildren, when an item first expands or when
 * SelectFolder walks down to a path. Notify turns tree notifications into this behaviour: lazy
 * reading, moving the selection off a collapsed branch, the change handler, a right-click menu,
 * and label editing that ends in Rename.
 */
#include "shell_tree.h"

#include <shellapi.h>

#include <algorithm>
#include <stdexcept>

#include "file_io.h"
#include "texts.h"
#include "utf16.h"

namespace ambrell::win32 {
namespace {

// Menu command IDs must be non-zero, because TrackPopupMenu returns 0 when the menu is dismissed.
constexpr UINT kOpen = 1;
constexpr UINT kRename = 2;
// The buffer holds 32768 wide characters, enough for long paths.
constexpr DWORD kLongestPath = 32768;

SHFILEINFOW InfoOf(PCIDLIST_ABSOLUTE pidl, UINT what) {
  SHFILEINFOW info{};
  // The ID list is passed in place of a path, as SHGFI_PIDL requires. On failure the zeroed info
  // gives an empty name and icon index 0.
  SHGetFileInfoW(reinterpret_cast<LPCWSTR>(pidl), 0, &info, sizeof info, SHGFI_PIDL | what);
  return info;
}

// The children of a folder that are folders themselves (not files the shell can browse
// into), in the shell's own order.
std::vector<PITEMID_CHILD> FolderChildren(IShellFolder& folder, HWND owner) {
  std::vector<PITEMID_CHILD> children;
  IEnumIDList* items = nullptr;
  // S_FALSE means there are no items, so it returns an empty list just as a failure does.
  if (folder.EnumObjects(owner, SHCONTF_FOLDERS, &items) != S_OK || !items) return children;
  for (PITEMID_CHILD child = nullptr; items->Next(1, &child, nullptr) == S_OK;) {
    // Only these two attributes are asked for; the call clears any that do not apply.
    SFGAOF attributes = SFGAO_FOLDER | SFGAO_STREAM;
    PCUITEMID_CHILD asked = child;
    if (SUCCEEDED(folder.GetAttributesOf(1, &asked, &attributes)) && (attributes & SFGAO_FOLDER) &&
        !(attributes & SFGAO_STREAM))
      children.push_back(child);
    else
      CoTaskMemFree(child);
  }
  items->Release();
  std::stable_sort(children.begin(), children.end(), [&](PCUITEMID_CHILD a, PCUITEMID_CHILD b) {
    // The low 16 bits of CompareIDs' result, read as signed, give the order: a negative value puts
    // a first. The stable sort keeps ties in enumeration order.
    return short(HRESULT_CODE(folder.CompareIDs(0, a, b))) < 0;
  });
  return children;
}

}  // namespace

ShellTree::ShellTree(HWND tree, int indent) : tree_(tree) {
  SHGetDesktopFolder(&desktop_);
  SHFILEINFOW info{};
  // SHGFI_SYSICONINDEX returns the system small-icon list. SHGFI_USEFILEATTRIBUTES means the drive
  // is not touched to get it.
  const auto icons = HIMAGELIST(
      SHGetFileInfoW(L"C:\\", 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES));
  TreeView_SetImageList(tree_, icons, TVSIL_NORMAL);
  TreeView_SetIndent(tree_, indent);
}

ShellTree::~ShellTree() {
  for (const auto& node : nodes_) CoTaskMemFree(node->pidl);
  if (desktop_) desktop_->Release();
}

void ShellTree::Start() {
  PIDLIST_ABSOLUTE root = nullptr;
  // If the desktop's ID list cannot be had, the tree stays empty.
  if (FAILED(SHGetFolderLocation(nullptr, CSIDL_DESKTOP, nullptr, 0, &root))) return;
  const HTREEITEM item = Add(TVI_ROOT, root);
  // TreeView_Expand sends no expanding notification, so the children have to be read here first.
  ReadChildren(item);
  TreeView_Expand(tree_, item, TVE_EXPAND);
  // Selecting the root raises TVN_SELCHANGED, which runs the change handler.
  TreeView_SelectItem(tree_, item);
}

HTREEITEM ShellTree::Add(HTREEITEM parent, PIDLIST_ABSOLUTE pidl) {
  // unique_ptr keeps each Node at a fixed address as nodes_ grows, which the raw pointer stored in
  // lParam depends on. The new Node takes ownership of pidl.
  nodes_.push_back(std::make_unique<Node>(Node{pidl}));
  const SHFILEINFOW info = InfoOf(pidl, SHGFI_DISPLAYNAME | SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_ATTRIBUTES);
  const SHFILEINFOW open = InfoOf(pidl, SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_OPENICON);
  TVINSERTSTRUCTW insert{};
  insert.hParent = parent;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_CHILDREN;
  insert.item.pszText = const_cast<wchar_t*>(info.szDisplayName);
  insert.item.iImage = info.iIcon;
  insert.item.iSelectedImage = open.iIcon;
  // The expand button follows the shell's has-subfolder flag. ReadChildren clears it when no
  // folders turn up.
  insert.item.cChildren = (info.dwAttributes & SFGAO_HASSUBFOLDER) ? 1 : 0;
  insert.item.lParam = LPARAM(nodes_.back().get());
  return TreeView_InsertItem(tree_, &insert);
}

ShellTree::Node& ShellTree::NodeOf(HTREEITEM item) const {
  TVITEMW asked{};
  asked.mask = TVIF_PARAM;
  asked.hItem = item;
  TreeView_GetItem(tree_, &asked);
  return *reinterpret_cast<Node*>(asked.lParam);
}

void ShellTree::ReadChildren(HTREEITEM item) {
  Node& node = NodeOf(item);
  if (node.read) return;
  node.read = true;
  IShellFolder* folder = nullptr;
  // An empty ID list names the desktop itself, so the desktop folder object is used directly. The
  // AddRef pairs with the Release below.
  if (node.pidl->mkid.cb == 0) {
    folder = desktop_;
    folder->AddRef();
  } else if (FAILED(desktop_->BindToObject(node.pidl, nullptr, IID_IShellFolder, reinterpret_cast<void**>(&folder)))) {
    // A folder that cannot be bound stays marked as read, with no children.
    return;
  }
  const std::vector<PITEMID_CHILD> children = FolderChildren(*folder, tree_);
  folder->Release();
  for (PITEMID_CHILD child : children) {
    // ILCombine makes a new absolute ID list for the new Node to own; the relative child is freed
    // straight after.
    Add(item, ILCombine(node.pidl, child));
    CoTaskMemFree(child);
  }
  if (children.empty()) {
    TVITEMW none{};
    none.mask = TVIF_CHILDREN;
    none.hItem = item;
    TreeView_SetItem(tree_, &none);
  }
}

std::wstring ShellTree::PathOf(const Node& node) const {
  std::wstring path(kLongestPath, L'\0');
  // Virtual folders with no file-system path fall back to their display name.
  if (SHGetPathFromIDListEx(node.pidl, path.data(), kLongestPath, GPFIDL_DEFAULT)) {
    path.resize(wcslen(path.c_str()));
    return path;
  }
  return InfoOf(node.pidl, SHGFI_DISPLAYNAME).szDisplayName;
}

std::string ShellTree::SelectedFolderPath() const {
  const HTREEITEM selected = TreeView_GetSelection(tree_);
  return selected ? Utf8(PathOf(NodeOf(selected))) : std::string();
}

// Walks from the desktop down through the items that hold the folder, as Explorer would.
void ShellTree::SelectFolder(const std::string& path) {
  PIDLIST_ABSOLUTE wanted = nullptr;
  // An unparsable path throws the system's text before the tree is touched.
  const HRESULT parsed = SHParseDisplayName(Utf16(path).c_str(), nullptr, &wanted, 0, nullptr);
  if (FAILED(parsed)) throw std::runtime_error(SystemErrorText(int(HRESULT_CODE(parsed))));
  HTREEITEM item = TreeView_GetRoot(tree_);
  // Each pass reads the current item's children and steps to the one that is, or contains, the
  // wanted folder. For example, C:\Pics\Old is reached by descending one level at a time until the
  // item's ID list equals it.
  while (item && !ILIsEqual(NodeOf(item).pidl, wanted)) {
    ReadChildren(item);
    HTREEITEM holder = nullptr;
    for (HTREEITEM child = TreeView_GetChild(tree_, item); child && !holder;
         child = TreeView_GetNextSibling(tree_, child))
      if (ILIsEqual(NodeOf(child).pidl, wanted) || ILIsParent(NodeOf(child).pidl, wanted, FALSE)) holder = child;
    if (holder) TreeView_Expand(tree_, item, TVE_EXPAND);
    item = holder;
  }
  // The parsed ID list is freed before the not-found case throws.
  CoTaskMemFree(wanted);
  if (!item) throw std::runtime_error(SystemErrorText(ERROR_PATH_NOT_FOUND));
  TreeView_SelectItem(tree_, item);
  TreeView_EnsureVisible(tree_, item);
}

LRESULT ShellTree::Notify(const NMHDR& header) {
  switch (header.code) {
    case TVN_ITEMEXPANDINGW: {
      const auto& expanding = reinterpret_cast<const NMTREEVIEWW&>(header);
      // Children are read only when expanding; returning FALSE lets the expansion go ahead.
      if (expanding.action & TVE_EXPAND) ReadChildren(expanding.itemNew.hItem);
      return FALSE;
    }
    case TVN_ITEMEXPANDEDW: {
      const auto& expanded = reinterpret_cast<const NMTREEVIEWW&>(header);
      if (!(expanded.action & TVE_COLLAPSE)) return 0;
      for (HTREEITEM item = TreeView_GetSelection(tree_); item; item = TreeView_GetParent(tree_, item)) {
        if (TreeView_GetParent(tree_, item) == expanded.itemNew.hItem) {
          TreeView_SelectItem(tree_, expanded.itemNew.hItem);
          break;
        }
      }
      return 0;
    }
    case TVN_SELCHANGEDW:
      Changed();
      return 0;
    case NM_RCLICK:
      OfferMenu();
      // TRUE marks the right click as handled.
      return TRUE;
    case TVN_BEGINLABELEDITW: {
      const auto& editing = reinterpret_cast<const NMTVDISPINFOW&>(header);
      const SFGAOF attributes = InfoOf(NodeOf(editing.item.hItem).pidl, SHGFI_ATTRIBUTES).dwAttributes;
      // Returning TRUE cancels the edit, so only renamable file-system folders can be edited. This
      // is the same rule that greys out Rename in the menu.
      return (attributes & SFGAO_CANRENAME) && (attributes & SFGAO_FILESYSTEM) ? FALSE : TRUE;
    }
    case TVN_ENDLABELEDITW: {
      const auto& edited = reinterpret_cast<const NMTVDISPINFOW&>(header);
      // A null text means the edit was cancelled. A true result keeps the new label in the tree.
      return edited.item.pszText && Rename(edited.item.hItem, edited.item.pszText);
    }
  }
  return 0;
}

// The menu for the folder under the pointer, which need not be the selected one.
void ShellTree::OfferMenu() {
  TVHITTESTINFO hit{};
  GetCursorPos(&hit.pt);
  const POINT screen = hit.pt;
  // The screen position is kept for placing the menu; the client copy is used for the hit test.
  ScreenToClient(tree_, &hit.pt);
  const HTREEITEM item = TreeView_HitTest(tree_, &hit);
  if (!item) return;
  const Node& node = NodeOf(item);
  const SFGAOF attributes = InfoOf(node.pidl, SHGFI_ATTRIBUTES).dwAttributes;
  const HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, kOpen, Utf16(texts::kOpen).c_str());
  const bool renamable = (attributes & SFGAO_CANRENAME) && (attributes & SFGAO_FILESYSTEM);
  AppendMenuW(menu, MF_STRING | (renamable ? 0 : MF_GRAYED), kRename, Utf16(texts::kRename).c_str());
  const UINT chosen =
      UINT(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x, screen.y, 0, tree_, nullptr));
  DestroyMenu(menu);
  if (chosen == kOpen) {
    SHELLEXECUTEINFOW open{};
    open.cbSize = sizeof open;
    // Opening by ID list also works for folders that have no file-system path.
    open.fMask = SEE_MASK_IDLIST;
    open.hwnd = tree_;
    open.lpIDList = node.pidl;
    open.nShow = SW_SHOWNORMAL;
    ShellExecuteExW(&open);
  } else if (chosen == kRename) {
    // Label editing runs through TVN_BEGINLABELEDITW and TVN_ENDLABELEDITW, which calls Rename.
    TreeView_EditLabel(tree_, item);
  }
}

// Renames the folder on disk, never over another; its folders are read again under the
// new name when it is next expanded. Throws the system's text when it cannot be renamed.
bool ShellTree::Rename(HTREEITEM item, const wchar_t* name) {
  Node& node = NodeOf(item);
  const std::wstring oldPath = PathOf(node);
  // Only the last part of the path changes. For example, C:\Pics\Old with the name "New" becomes
  // C:\Pics\New.
  const std::wstring newPath = oldPath.substr(0, oldPath.find_last_of(L'\\') + 1) + name;
  // An unchanged name returns false, leaving the tree's label as it was.
  if (newPath == oldPath) return false;
  // With no flags, the move fails instead of replacing an existing folder.
  if (!MoveFileExW(oldPath.c_str(), newPath.c_str(), 0)) throw std::runtime_error(SystemErrorText(int(GetLastError())));
  PIDLIST_ABSOLUTE renamed = nullptr;
  // If the new path cannot be parsed, the node keeps its old ID list.
  if (SUCCEEDED(SHParseDisplayName(newPath.c_str(), nullptr, &renamed, 0, nullptr))) {
    CoTaskMemFree(node.pidl);
    node.pidl = renamed;
  }
  // Collapsing with a reset removes the child items, so they are read again under the new ID list.
  TreeView_Expand(tree_, item, TVE_COLLAPSE | TVE_COLLAPSERESET);
  node.read = false;
  TVITEMW some{};
  some.mask = TVIF_CHILDREN;
  some.hItem = item;
  // The expand button stays until the children are read again.
  some.cChildren = 1;
  TreeView_SetItem(tree_, &some);
  // The handler runs only when the renamed folder is the selected one, so the file list picks up
  // its new path.
  if (item == TreeView_GetSelection(tree_)) Changed();
  return true;
}

void ShellTree::Changed() {
  if (changeHandler_) changeHandler_();
}

}  // namespace ambrell::win32
