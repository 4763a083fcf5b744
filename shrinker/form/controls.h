#pragma once

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "bitmap.h"
#include "size_rules.h"

// What the form's behaviour needs of the class library's controls, each implemented once
// over Qt and once over Win32. Texts are UTF-8; paths are the system's, as UTF-8.
namespace ambrell::form {

struct Point {
  int32_t x = 0;
  int32_t y = 0;
};

class TEdit {
 public:
  virtual ~TEdit() = default;
  virtual std::string Text() const = 0;
  // Changing the text runs the field's change handler before this returns.
  virtual void SetText(const std::string& text) = 0;
  virtual void SetEnabled(bool enabled) = 0;
};

class TRadioButton {
 public:
  virtual ~TRadioButton() = default;
  virtual bool Checked() const = 0;
};

class TGroupBox {
 public:
  virtual ~TGroupBox() = default;
  virtual void SetCaption(const std::string& caption) = 0;
};

// The log panel: each appended line shows at once, also while a handler still runs.
class TMemo {
 public:
  virtual ~TMemo() = default;
  virtual void Clear() = 0;
  virtual void Append(const std::string& line) = 0;
};

// The position always lies between minimum and maximum: lowering the maximum below it
// pulls it down, and a position beyond the maximum stops there. A new position shows at once.
class TProgressBar {
 public:
  virtual ~TProgressBar() = default;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual void SetMin(int min) = 0;
  virtual void SetMax(int max) = 0;
  virtual int Position() const = 0;
  virtual void SetPosition(int position) = 0;
};

class TShellTreeView {
 public:
  virtual ~TShellTreeView() = default;
  // The selected folder's path; a place without one gives its display name; empty when
  // nothing is selected.
  virtual std::string SelectedFolderPath() const = 0;
  // Expands the tree down to the folder and selects it; throws the system's text when the
  // tree has no such folder.
  virtual void SelectFolder(const std::string& path) = 0;
};

class TFileListBox {
 public:
  virtual ~TFileListBox() = default;
  // Lists the folder's pictures, unless the path is empty or the folder already listed;
  // throws the system's text when it cannot be read.
  virtual void SetFolder(const std::string& folder) = 0;
  virtual std::string SelectedFilePath() const = 0;
  virtual std::vector<std::string> ListedNames() const = 0;
  // Selects the listed file of that name, as a click would.
  virtual void SelectFile(const std::string& name) = 0;
};

// The preview: a picture shown centred at its own size; with `markAt`, the maker's name
// drawn on it there in the window's font, each character cell filled white.
class TImage {
 public:
  virtual ~TImage() = default;
  virtual PictureSize Size() const = 0;
  virtual void Show(const Bitmap24& picture, std::optional<Point> markAt) = 0;
};

// What the window does while a batch runs: its tool bar says that Esc stops the batch, and
// it takes no input but Esc while it keeps painting.
class BatchWatch {
 public:
  virtual ~BatchWatch() = default;
  virtual void Begin() = 0;
  // Handles what is pending: Esc asks `stop` to stop; any other input is dropped.
  virtual void Check(std::stop_source& stop) = 0;
  virtual void End() = 0;
};

// A plain message box, captioned with the application's title.
class Messages {
 public:
  virtual ~Messages() = default;
  virtual void ShowMessage(const std::string& text) = 0;
};

}  // namespace ambrell::form
