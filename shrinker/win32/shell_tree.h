#pragma once

#include <windows.h>

#include <commctrl.h>
#include <shlobj.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls.h"

namespace ambrell::win32 {

// The folder tree over the shell namespace, from the desktop down: folders only, hidden
// ones left out, with the system's small icons and display names, children read when a
// folder is first expanded and ordered as the shell compares them. A folder without a
// file-system path reports its display name. Right-click offers opening the folder and
// renaming it, without moving the selection; a folder renamed in place is renamed on
// disk; collapsing a branch that holds the selection selects the collapsed folder.
class ShellTree : public form::TShellTreeView {
 public:
  ShellTree(HWND tree, int indent);
  ~ShellTree() override;

  void SetChangeHandler(std::function<void()> handler) { changeHandler_ = std::move(handler); }
  // Builds the root, the desktop, reads its folders and selects it.
  void Start();
  std::string SelectedFolderPath() const override;
  void SelectFolder(const std::string& path) override;

  // The tree's notifications, which its parent hands on; the result for the notification.
  LRESULT Notify(const NMHDR& header);

 private:
  struct Node {
    PIDLIST_ABSOLUTE pidl;
    bool read = false;
  };

  HTREEITEM Add(HTREEITEM parent, PIDLIST_ABSOLUTE pidl);
  void ReadChildren(HTREEITEM item);
  Node& NodeOf(HTREEITEM item) const;
  std::wstring PathOf(const Node& node) const;
  void OfferMenu();
  bool Rename(HTREEITEM item, const wchar_t* name);
  void Changed();

  HWND tree_;
  IShellFolder* desktop_ = nullptr;
  std::vector<std::unique_ptr<Node>> nodes_;
  std::function<void()> changeHandler_;
};

}  // namespace ambrell::win32
