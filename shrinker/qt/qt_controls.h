/*
 * Adapts the form's control interfaces to Qt. Each class keeps a reference to one widget the
 * window owns and forwards each call, converting between std::string and QString. Nothing here
 * owns a widget, so each widget must outlive its adapter; the window builds all widgets before it
 * builds these. Messages holds no widget and goes through platform::ShowMessage.
 */
#pragma once

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

#include "controls.h"
#include "file_list_box.h"
#include "image.h"
#include "progress_bar.h"
#include "shell_tree_view.h"

// The form's controls over Qt's widgets and the platform's stand-ins.
namespace ambrell::qt {

// SetText makes QLineEdit emit textChanged, which the window connects to the form's change
// handlers, so text set by the form runs them too.
class Edit : public form::TEdit {
 public:
  explicit Edit(QLineEdit& edit) : edit_(edit) {}
  std::string Text() const override { return edit_.text().toStdString(); }
  void SetText(const std::string& text) override { edit_.setText(QString::fromStdString(text)); }
  void SetEnabled(bool enabled) override { edit_.setEnabled(enabled); }

 private:
  QLineEdit& edit_;
};

// Only exposes whether the button is checked.
class RadioButton : public form::TRadioButton {
 public:
  explicit RadioButton(QRadioButton& button) : button_(button) {}
  bool Checked() const override { return button_.isChecked(); }

 private:
  QRadioButton& button_;
};

class GroupBox : public form::TGroupBox {
 public:
  explicit GroupBox(QGroupBox& box) : box_(box) {}
  void SetCaption(const std::string& caption) override { box_.setTitle(QString::fromStdString(caption)); }

 private:
  QGroupBox& box_;
};

class Memo : public form::TMemo {
 public:
  explicit Memo(QPlainTextEdit& memo) : memo_(memo) {}
  void Clear() override { memo_.clear(); }
  void Append(const std::string& line) override;

 private:
  QPlainTextEdit& memo_;
};

class ProgressBar : public form::TProgressBar {
 public:
  explicit ProgressBar(platform::ProgressBar& bar) : bar_(bar) {}
  // Show and Hide toggle the bar's visibility; min, max and position pass straight to the platform
  // bar, and SetPosition repaints at once.
  void Show() override { bar_.show(); }
  void Hide() override { bar_.hide(); }
  void SetMin(int min) override { bar_.SetMin(min); }
  void SetMax(int max) override { bar_.SetMax(max); }
  int Position() const override { return bar_.Position(); }
  void SetPosition(int position) override;

 private:
  platform::ProgressBar& bar_;
};

// Paths pass through unchanged as std::string.
class ShellTreeView : public form::TShellTreeView {
 public:
  explicit ShellTreeView(platform::ShellTreeView& tree) : tree_(tree) {}
  std::string SelectedFolderPath() const override { return tree_.SelectedFolderPath(); }
  void SelectFolder(const std::string& path) override { tree_.SelectFolder(path); }

 private:
  platform::ShellTreeView& tree_;
};

class FileListBox : public form::TFileListBox {
 public:
  explicit FileListBox(platform::FileListBox& list) : list_(list) {}
  void SetFolder(const std::string& folder) override { list_.SetFolder(folder); }
  std::string SelectedFilePath() const override { return list_.SelectedFilePath(); }
  std::vector<std::string> ListedNames() const override { return list_.ListedNames(); }
  void SelectFile(const std::string& name) override { list_.SelectFile(name); }

 private:
  platform::FileListBox& list_;
};

// Size reports the widget's current width and height, which change as the window resizes.
class Image : public form::TImage {
 public:
  explicit Image(platform::Image& image) : image_(image) {}
  PictureSize Size() const override { return {image_.width(), image_.height()}; }
  void Show(const Bitmap24& picture, std::optional<form::Point> markAt) override;

 private:
  platform::Image& image_;
};

// While a batch runs, a filter on the application drops all input but Esc.
class BatchWatch : public form::BatchWatch {
 public:
  // Begin shows the Esc hint on the toolbar and End hides it; Check must be called between steps
  // for an Esc press to be seen.
  explicit BatchWatch(QLabel& hint) : hint_(hint) {}
  void Begin() override;
  void Check(std::stop_source& stop) override;
  void End() override { hint_.hide(); }

 private:
  QLabel& hint_;
};

class Messages : public form::Messages {
 public:
  void ShowMessage(const std::string& text) override;
};

}  // namespace ambrell::qt
