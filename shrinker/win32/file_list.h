#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "controls.h"

namespace ambrell::win32 {

// The JPEG files of one folder in a list box: names ending in ".jpg" without regard to
// case, files only, hidden and system files left out, sorted without regard to case, one
// selectable at a time, each after the system's small picture of a file. The change
// handler runs after every refill (with nothing selected) and whenever the selection moves.
class FileList : public form::TFileListBox {
 public:
  FileList(HWND list, int itemHeight);
  ~FileList() override;

  void SetChangeHandler(std::function<void()> handler) { changeHandler_ = std::move(handler); }
  void SetFolder(const std::string& folder) override;
  std::string SelectedFilePath() const override;
  std::vector<std::string> ListedNames() const override;
  void SelectFile(const std::string& name) override;

  // The list box's notifications and drawing, which its parent hands on.
  void Command(int code);
  void DrawItem(const DRAWITEMSTRUCT& item) const;
  int itemHeight() const { return itemHeight_; }

 private:
  void Changed();

  HWND list_;
  int itemHeight_;
  HICON fileIcon_ = nullptr;
  std::string folder_;
  std::vector<std::string> names_;
  std::function<void()> changeHandler_;
};

}  // namespace ambrell::win32
