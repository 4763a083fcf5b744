#pragma once

#include <QTreeWidget>
#include <functional>
#include <string>

namespace platform {

// The names the tree shows for the shell's special places and its menu.
struct ShellNames {
  QString desktop, computer, home, trash;
  QString open, rename;
};

// The folders of the desktop, from the desktop down: the computer (the root folder and the
// mounted volumes), the home folder, the recycle bin, then the desktop's own folders.
// Folders only, hidden ones left out, read when first expanded, ordered naturally.
// A folder renamed in place is renamed on disk; right-click offers opening it in the
// desktop's file manager and renaming it, without moving the selection. Collapsing a
// branch that holds the selection selects the collapsed folder.
class ShellTreeView : public QTreeWidget {
 public:
  explicit ShellTreeView(ShellNames names, QWidget* parent = nullptr);

  void SetChangeHandler(std::function<void()> handler) { changeHandler_ = std::move(handler); }

  // Builds the root, the desktop, reads its folders and selects it.
  void Start();

  // The selected folder's path; a place without one reports its display name; empty when
  // nothing is selected.
  std::string SelectedFolderPath() const;
  // Expands the tree down to the folder at `path` (absolute), from the deepest of the
  // desktop, the home folder and the volumes that holds it, and selects it. Throws the
  // system's text when the tree does not show such a folder.
  void SelectFolder(const std::string& path);

  // Where the desktop is: the XDG desktop folder, or the home folder where it does not exist.
  static QString DesktopFolder();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  enum class Kind { Desktop, Computer, Home, Trash, Volume, Folder };

  QTreeWidgetItem* AddItem(QTreeWidgetItem* parent, Kind kind, const QString& name, const QString& path);
  void ReadChildren(QTreeWidgetItem* item);
  void ShowOpenIcon(QTreeWidgetItem* item, bool open);
  void RenameOnDisk(QTreeWidgetItem* item);
  void SelectIfItHidesTheSelection(QTreeWidgetItem* collapsed);
  void Changed();

  ShellNames names_;
  std::function<void()> changeHandler_;
};

}  // namespace platform
