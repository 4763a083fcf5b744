/*
 * Builds a folder tree rooted at the desktop and read lazily. Each item keeps its path, kind, name
 * on disk and a read flag in user roles. ReadChildren fills an item the first time it is expanded
 * or SelectFolder passes through it: fixed places under the desktop, volumes under the computer,
 * and subfolders everywhere else. Text edits arrive as itemChanged and are applied with renameat2.
 * A failed rename restores the old text and throws into Guarded, which shows the error. The change
 * handler runs when the current item moves and when the current item is renamed.
 */
#include "shell_tree_view.h"

#include <fcntl.h>
#include <stdio.h>

#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDir>
#include <QMenu>
#include <QMouseEvent>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QStyle>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <stdexcept>

#include "application.h"
#include "natural_order.h"
#include "system_error.h"

namespace platform {
namespace {

constexpr int kIndentation = 19;
constexpr int kPathRole = Qt::UserRole;  // the folder's path; empty for a place without one
// Holds int(Kind); ShowOpenIcon and ReadChildren switch on it.
constexpr int kKindRole = Qt::UserRole + 1;
constexpr int kNameRole = Qt::UserRole + 2;  // the name as on disk, to notice an edit
constexpr int kReadRole = Qt::UserRole + 3;  // children already read

QStringList SubFolders(const QString& path) {
  // QDir::Hidden is not asked for, so hidden folders are left out.
  QStringList names = QDir(path).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  std::sort(names.begin(), names.end(), NaturalLess);
  return names;
}

// Volumes mounted from a device, beside the root folder.
QList<QStorageInfo> MountedVolumes() {
  QList<QStorageInfo> volumes;
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
    // Only device-backed volumes are kept; the root is left out because ReadChildren adds "/" on
    // its own, and mounts under /boot are skipped.
    if (volume.isValid() && volume.isReady() && !volume.isRoot() && volume.device().startsWith("/dev/") &&
        !volume.rootPath().startsWith("/boot"))
      volumes.push_back(volume);
  }
  return volumes;
}

QString JoinPath(const QString& folder, const QString& name) {
  // "/" and "usr" give "/usr", not "//usr".
  return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

}  // namespace

ShellTreeView::ShellTreeView(ShellNames names, QWidget* parent) : QTreeWidget(parent), names_(std::move(names)) {
  setHeaderHidden(true);
  setIndentation(kIndentation);
  setRootIsDecorated(false);
  // Editing starts only from the edit key or the menu's rename, never from a click.
  setEditTriggers(QAbstractItemView::EditKeyPressed);
  connect(this, &QTreeWidget::itemExpanded, this,
          [this](QTreeWidgetItem* item) { Guarded([&] { ReadChildren(item); }); });
  connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current, QTreeWidgetItem* previous) {
    ShowOpenIcon(previous, false);
    ShowOpenIcon(current, true);
    Changed();
  });
  connect(this, &QTreeWidget::itemCollapsed, this, &ShellTreeView::SelectIfItHidesTheSelection);
  connect(this, &QTreeWidget::itemChanged, this,
          [this](QTreeWidgetItem* item) { Guarded([&] { RenameOnDisk(item); }); });
}

QString ShellTreeView::DesktopFolder() {
  const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  return QDir(desktop).exists() ? desktop : QDir::homePath();
}

void ShellTreeView::Start() {
  QTreeWidgetItem* root = AddItem(nullptr, Kind::Desktop, names_.desktop, DesktopFolder());
  // AddItem's signal blocker has ended by now, so expanding fires itemExpanded and reads the
  // desktop's children.
  root->setExpanded(true);
  setCurrentItem(root);
}

QTreeWidgetItem* ShellTreeView::AddItem(QTreeWidgetItem* parent, Kind kind, const QString& name, const QString& path) {
  // Setting text and data emits itemChanged, which would otherwise reach RenameOnDisk.
  const QSignalBlocker quiet(this);
  auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
  item->setText(0, name);
  item->setData(0, kPathRole, path);
  item->setData(0, kKindRole, int(kind));
  // Matches the text, so an itemChanged that leaves the text alone stops early in RenameOnDisk.
  item->setData(0, kNameRole, name);
  item->setToolTip(0, path.isEmpty() ? name : path);
  // Every item other than the trash shows an arrow until reading it finds no children.
  item->setChildIndicatorPolicy(kind == Kind::Trash ? QTreeWidgetItem::DontShowIndicator
                                                    : QTreeWidgetItem::ShowIndicator);
  if (kind == Kind::Folder) item->setFlags(item->flags() | Qt::ItemIsEditable);
  ShowOpenIcon(item, false);
  return item;
}

void ShellTreeView::ShowOpenIcon(QTreeWidgetItem* item, bool open) {
  if (!item) return;
  // setIcon also emits itemChanged.
  const QSignalBlocker quiet(this);
  switch (Kind(item->data(0, kKindRole).toInt())) {
    case Kind::Desktop:
      item->setIcon(0, QIcon::fromTheme("user-desktop", style()->standardIcon(QStyle::SP_DesktopIcon)));
      break;
    case Kind::Computer:
      item->setIcon(0, QIcon::fromTheme("computer", style()->standardIcon(QStyle::SP_ComputerIcon)));
      break;
    case Kind::Home:
      item->setIcon(0, QIcon::fromTheme("user-home", style()->standardIcon(QStyle::SP_DirHomeIcon)));
      break;
    case Kind::Trash:
      item->setIcon(0, QIcon::fromTheme("user-trash", style()->standardIcon(QStyle::SP_TrashIcon)));
      break;
    case Kind::Volume:
      item->setIcon(0, QIcon::fromTheme("drive-harddisk", style()->standardIcon(QStyle::SP_DriveHDIcon)));
      break;
    case Kind::Folder:
      item->setIcon(0, open ? QIcon::fromTheme("folder-open", style()->standardIcon(QStyle::SP_DirOpenIcon))
                            : QIcon::fromTheme("folder", style()->standardIcon(QStyle::SP_DirIcon)));
      break;
  }
}

void ShellTreeView::ReadChildren(QTreeWidgetItem* item) {
  if (item->data(0, kReadRole).toBool()) return;
  // The flag is set before reading, so a folder with no subfolders is still read only once.
  item->setData(0, kReadRole, true);
  const QString path = item->data(0, kPathRole).toString();
  switch (Kind(item->data(0, kKindRole).toInt())) {
    case Kind::Desktop:
      AddItem(item, Kind::Computer, names_.computer, {});
      AddItem(item, Kind::Home, names_.home, QDir::homePath());
      AddItem(item, Kind::Trash, names_.trash, {});
      break;
    case Kind::Computer:
      AddItem(item, Kind::Volume, "/", "/");
      for (const QStorageInfo& volume : MountedVolumes())
        AddItem(item, Kind::Volume, volume.displayName(), volume.rootPath());
      // The computer's children are its volumes, and it has no path of its own to list.
      return;
    case Kind::Trash:
      return;
    default:
      break;
  }
  // The desktop, home, volumes and folders list their subfolders; the desktop's come after its
  // three places.
  for (const QString& name : SubFolders(path)) AddItem(item, Kind::Folder, name, JoinPath(path, name));
  if (item->childCount() == 0) item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
}

void ShellTreeView::RenameOnDisk(QTreeWidgetItem* item) {
  const QString oldName = item->data(0, kNameRole).toString();
  const QString newName = item->text(0);
  // itemChanged also fires for changes other than the text; an unchanged name renames nothing.
  if (newName == oldName) return;
  const QString oldPath = item->data(0, kPathRole).toString();
  // Keeps everything up to the last '/': "/home/u/a" renamed to "b" gives "/home/u/b".
  const QString newPath = JoinPath(oldPath.left(oldPath.lastIndexOf('/') + 1), newName);
  // Empty names, names with '/', "." and ".." fail as EINVAL without touching the disk.
  const bool acceptable = !newName.isEmpty() && !newName.contains('/') && newName != "." && newName != "..";
  // RENAME_NOREPLACE makes an existing target fail with EEXIST instead of being replaced.
  if (!acceptable || ::renameat2(AT_FDCWD, QFile::encodeName(oldPath).constData(), AT_FDCWD,
                                 QFile::encodeName(newPath).constData(), RENAME_NOREPLACE) != 0) {
    const int error = acceptable ? errno : EINVAL;
    const QSignalBlocker quiet(this);
    // Restored under the blocker so the restore does not raise itemChanged again.
    item->setText(0, oldName);
    throw std::runtime_error(SystemErrorText(error).toStdString());
  }
  {
    const QSignalBlocker quiet(this);
    item->setData(0, kNameRole, newName);
    item->setData(0, kPathRole, newPath);
    item->setToolTip(0, newPath);
    // Its folders are read again under the new path when it is next expanded.
    qDeleteAll(item->takeChildren());
    item->setData(0, kReadRole, false);
    item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    item->setExpanded(false);
  }
  if (item == currentItem()) Changed();
}

void ShellTreeView::SelectIfItHidesTheSelection(QTreeWidgetItem* collapsed) {
  // Walks up from the current item: only a selection strictly inside the collapsed branch has the
  // collapsed item as some ancestor's parent.
  for (QTreeWidgetItem* item = currentItem(); item; item = item->parent()) {
    if (item->parent() == collapsed) {
      setCurrentItem(collapsed);
      return;
    }
  }
}

// The right button only opens the menu: the selection stays where it is.
void ShellTreeView::mousePressEvent(QMouseEvent* event) {
  // The press never reaches QTreeWidget, so the current item stays put; the context menu event
  // still follows.
  if (event->button() == Qt::RightButton) {
    event->accept();
    return;
  }
  QTreeWidget::mousePressEvent(event);
}

void ShellTreeView::contextMenuEvent(QContextMenuEvent* event) {
  QTreeWidgetItem* item = itemAt(viewport()->mapFromGlobal(event->globalPos()));
  if (!item) return;
  const QString path = item->data(0, kPathRole).toString();
  QMenu menu(this);
  QAction* open = menu.addAction(names_.open);
  // Places without a path, the computer and the trash, cannot be opened.
  open->setEnabled(!path.isEmpty());
  QAction* rename = menu.addAction(names_.rename);
  // Only folder items are editable, so places and volumes cannot be renamed.
  rename->setEnabled(item->flags() & Qt::ItemIsEditable);
  QAction* chosen = menu.exec(event->globalPos());
  if (chosen == open) QDesktopServices::openUrl(QUrl::fromLocalFile(path));
  if (chosen == rename) editItem(item);
}

void ShellTreeView::SelectFolder(const std::string& path) {
  // cleanPath drops a trailing '/' and resolves "." and "..", so "/home/u/" matches the item
  // "/home/u".
  const QString wanted = QDir::cleanPath(QFile::decodeName(path.c_str()));
  const auto holds = [&](const QString& folder) {
    // The added '/' keeps "/home/us" from holding "/home/user/x"; "/" already ends in '/' and
    // holds every absolute path.
    return !folder.isEmpty() && (wanted == folder || wanted.startsWith(folder.endsWith('/') ? folder : folder + '/'));
  };
  // The places to start from: the desktop, its own places, and the computer's volumes.
  QTreeWidgetItem* root = topLevelItem(0);
  std::vector<QTreeWidgetItem*> places = {root};
  // Reads the desktop's places even when it was never expanded, so they can be searched.
  ReadChildren(root);
  for (int i = 0; i < root->childCount(); ++i) {
    QTreeWidgetItem* place = root->child(i);
    places.push_back(place);
    if (Kind(place->data(0, kKindRole).toInt()) != Kind::Computer) continue;
    ReadChildren(place);
    for (int j = 0; j < place->childCount(); ++j) places.push_back(place->child(j));
  }
  QTreeWidgetItem* item = nullptr;
  // The longest holding path wins: for "/home/u/Desktop/x" the desktop beats the home folder,
  // which beats "/".
  for (QTreeWidgetItem* place : places)
    if (holds(place->data(0, kPathRole).toString()) &&
        (!item || place->data(0, kPathRole).toString().size() > item->data(0, kPathRole).toString().size()))
      item = place;
  // Goes down one level at a time; when no child holds the path, such as a hidden or missing
  // folder, item becomes null and ENOENT is thrown.
  while (item && item->data(0, kPathRole).toString() != wanted) {
    ReadChildren(item);
    QTreeWidgetItem* next = nullptr;
    for (int i = 0; i < item->childCount() && !next; ++i)
      if (holds(item->child(i)->data(0, kPathRole).toString())) next = item->child(i);
    item = next;
  }
  if (!item) throw std::runtime_error(SystemErrorText(ENOENT).toStdString());
  // Expanding each ancestor reveals the item; their children are already read.
  for (QTreeWidgetItem* parent = item->parent(); parent; parent = parent->parent()) parent->setExpanded(true);
  setCurrentItem(item);
  scrollToItem(item);
}

std::string ShellTreeView::SelectedFolderPath() const {
  const QTreeWidgetItem* item = currentItem();
  if (!item) return {};
  const QString path = item->data(0, kPathRole).toString();
  // Turns the path back into the system's bytes; a place without a path gives its display name,
  // which does not start with '/', so FileListBox refuses it as ENOENT.
  return QFile::encodeName(path.isEmpty() ? item->text(0) : path).toStdString();
}

void ShellTreeView::Changed() {
  if (changeHandler_) changeHandler_();
}

}  // namespace platform
