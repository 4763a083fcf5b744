#pragma once

#include <QListWidget>
#include <functional>
#include <string>
#include <vector>

namespace platform {

// The JPEG files of one folder: names matching "*.jpg" without regard to case, regular
// files only, dot-files left out, sorted without regard to case, one selectable at a time.
// Typing selects the next name that starts with what was typed. The change handler runs
// after every refill (with nothing selected) and whenever the selection moves.
class FileListBox : public QListWidget {
 public:
  explicit FileListBox(QWidget* parent = nullptr);

  void SetChangeHandler(std::function<void()> handler) { changeHandler_ = std::move(handler); }

  // Lists `folder`, unless it is empty or the folder already listed. Throws the system's
  // text when the folder cannot be read; the list then keeps the folder it had.
  void SetFolder(const std::string& folder);
  const std::string& Folder() const { return folder_; }

  std::string SelectedFilePath() const;
  std::vector<std::string> ListedNames() const;
  // Selects the listed file of that name, if there is one, as a click would.
  void SelectFile(const std::string& name);

 private:
  void Changed();

  std::string folder_;
  std::function<void()> changeHandler_;
};

}  // namespace platform
