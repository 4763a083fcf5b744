/*
 * Lists the JPEG files of one folder and keeps each file's name as raw bytes beside its display
 * text. JpegFilesIn reads the directory and keeps names ending in ".jpg" in any case that are
 * regular files. SetFolder sorts them by display name and fills the list with signals blocked,
 * then runs the change handler once. SelectedFilePath, SelectFile and ListedNames all work on the
 * stored bytes, so a name that does not decode cleanly still names its file on disk.
 */
#include "file_list_box.h"

#include <dirent.h>
#include <sys/stat.h>

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QStyle>
#include <algorithm>
#include <cerrno>
#include <memory>
#include <stdexcept>

#include "system_error.h"

namespace platform {
namespace {

constexpr int kItemHeight = 16;
constexpr int kTypeAheadGapMs = 500;
// Counted from 1: only a list of more than 100 names shows the busy pointer, switched on just
// before its 101st item.
constexpr int kBusyPointerFrom = 101;
constexpr int kNameRole = Qt::UserRole;  // the name's bytes as on disk

bool IsJpegName(const std::string& name) {
  // Anything shorter than 4 characters cannot hold ".jpg", and a name starting with '.' is left
  // out, so ".jpg" itself, "." and ".." are dropped here.
  if (name.size() < 4 || name.starts_with('.')) return false;
  std::string extension = name.substr(name.size() - 4);
  // Lowers ASCII letters only, so the test does not depend on the locale: "Photo.JPG" gives ".jpg"
  // and is kept.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
  return extension == ".jpg";
}

bool IsRegularFile(const std::string& path) {
  struct stat status {};
  // stat follows symbolic links, so a link to a regular file is listed, while a folder named
  // "x.jpg" or a dangling link is not.
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

[[noreturn]] void ThrowSystemError(int errorNumber) {
  throw std::runtime_error(SystemErrorText(errorNumber).toStdString());
}

std::vector<std::string> JpegFilesIn(const std::string& folder) {
  // A name that is not a file-system path (a virtual folder's display name) names nothing.
  if (!folder.starts_with('/')) ThrowSystemError(ENOENT);
  // The deleter closes the directory on every way out, the throws below included.
  std::unique_ptr<DIR, int (*)(DIR*)> directory(::opendir(folder.c_str()), &::closedir);
  if (!directory) ThrowSystemError(errno);
  const std::string prefix = folder.ends_with('/') ? folder : folder + "/";
  std::vector<std::string> names;
  // readdir returns entries in no set order; the order comes from the sort in SetFolder.
  while (const dirent* entry = ::readdir(directory.get())) {
    const std::string name = entry->d_name;
    if (IsJpegName(name) && IsRegularFile(prefix + name)) names.push_back(name);
  }
  return names;
}

}  // namespace

FileListBox::FileListBox(QWidget* parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  setUniformItemSizes(true);
  QApplication::setKeyboardInputInterval(kTypeAheadGapMs);
  // The selection, not the current item: a click makes an item current before selecting it.
  connect(this, &QListWidget::itemSelectionChanged, this, [this] { Changed(); });
}

void FileListBox::SetFolder(const std::string& folder) {
  // An unchanged path is not read again, so files added on disk since then only show once a
  // different folder has been set.
  if (folder.empty() || folder == folder_) return;
  // Reading happens before folder_ or the items change, so a throw here leaves both as they were.
  std::vector<std::string> names = JpegFilesIn(folder);
  std::vector<std::pair<QString, std::string>> shown;
  // The raw name is moved into the pair after it has been decoded for display.
  for (std::string& name : names) shown.emplace_back(QFile::decodeName(name.c_str()), std::move(name));
  std::sort(shown.begin(), shown.end(), [](const auto& a, const auto& b) {
    const int order = QString::compare(a.first, b.first, Qt::CaseInsensitive);
    // Names that differ only in case, such as "A.jpg" and "a.jpg", are ordered by their bytes,
    // which keeps the sort a strict order.
    return order != 0 ? order < 0 : a.second < b.second;
  });

  folder_ = folder;
  // Without the blocker, clear() and each new item could fire itemSelectionChanged; instead the
  // handler runs once, at the end, with nothing selected.
  const QSignalBlocker quiet(this);
  clear();
  // The theme's icon, or the style's file icon where the theme has none.
  const QIcon icon = QIcon::fromTheme("text-x-generic", style()->standardIcon(QStyle::SP_FileIcon));
  bool busy = false;
  for (size_t i = 0; i < shown.size(); ++i) {
    if (i + 1 == kBusyPointerFrom) {
      QApplication::setOverrideCursor(Qt::BusyCursor);
      busy = true;
    }
    auto* item = new QListWidgetItem(icon, shown[i].first, this);
    item->setData(kNameRole, QByteArray::fromStdString(shown[i].second));
    item->setSizeHint({0, kItemHeight});
  }
  if (busy) QApplication::restoreOverrideCursor();
  Changed();
}

std::string FileListBox::SelectedFilePath() const {
  const QList<QListWidgetItem*> selected = selectedItems();
  if (selected.isEmpty()) return {};
  const QListWidgetItem* item = selected.front();
  // Joins the folder with the name's bytes, adding a '/' only when the folder lacks one.
  return (folder_.ends_with('/') ? folder_ : folder_ + "/") + item->data(kNameRole).toByteArray().toStdString();
}

void FileListBox::SelectFile(const std::string& name) {
  for (int i = 0; i < count(); ++i) {
    if (item(i)->data(kNameRole).toByteArray().toStdString() != name) continue;
    setCurrentItem(item(i));
    // The change handler follows the selection, not the current item, so the item is also selected
    // explicitly. A name that is not listed changes nothing.
    item(i)->setSelected(true);
    scrollToItem(item(i));
    return;
  }
}

std::vector<std::string> FileListBox::ListedNames() const {
  std::vector<std::string> names;
  for (int i = 0; i < count(); ++i) names.push_back(item(i)->data(kNameRole).toByteArray().toStdString());
  return names;
}

void FileListBox::Changed() {
  if (changeHandler_) changeHandler_();
}

}  // namespace platform
