#pragma once

#include <windows.h>

#include <string>

#include "controls.h"

// The form's plain controls over the system's own: edits, radio buttons, the log, the
// progress bar, group boxes and message boxes.
namespace ambrell::win32 {

std::wstring WindowText(HWND window);

class Edit : public form::TEdit {
 public:
  explicit Edit(HWND edit) : edit_(edit) {}
  std::string Text() const override;
  void SetText(const std::string& text) override;
  void SetEnabled(bool enabled) override { EnableWindow(edit_, enabled); }

 private:
  HWND edit_;
};

class RadioButton : public form::TRadioButton {
 public:
  explicit RadioButton(HWND button) : button_(button) {}
  bool Checked() const override { return SendMessageW(button_, BM_GETCHECK, 0, 0) == BST_CHECKED; }

 private:
  HWND button_;
};

class GroupBox : public form::TGroupBox {
 public:
  explicit GroupBox(HWND box) : box_(box) {}
  void SetCaption(const std::string& caption) override;

 private:
  HWND box_;
};

// A read-only multi-line edit; each line is painted as soon as it is added.
class Memo : public form::TMemo {
 public:
  explicit Memo(HWND edit) : edit_(edit) {}
  void Clear() override { SetWindowTextW(edit_, L""); }
  void Append(const std::string& line) override;

 private:
  HWND edit_;
};

// The system's progress bar behind the rule that the position stays within the range.
class ProgressBar : public form::TProgressBar {
 public:
  explicit ProgressBar(HWND bar) : bar_(bar) {}
  void Show() override { ShowWindow(bar_, SW_SHOW); }
  void Hide() override { ShowWindow(bar_, SW_HIDE); }
  void SetMin(int min) override;
  void SetMax(int max) override;
  int Position() const override { return position_; }
  void SetPosition(int position) override;

 private:
  void Apply();

  HWND bar_;
  int min_ = 0;
  int max_ = 100;
  int position_ = 0;
};

// While a batch runs, the window's pending messages are handled here: painting goes on,
// input is dropped but for Esc, which stops the batch, and the form knows it is busy.
class BatchWatch : public form::BatchWatch {
 public:
  BatchWatch(HWND hint, bool& busy) : hint_(hint), busy_(busy) {}
  void Begin() override;
  void Check(std::stop_source& stop) override;
  void End() override;

 private:
  HWND hint_;
  bool& busy_;
};

// Message boxes captioned with the application's title, owned by the window.
class Messages : public form::Messages {
 public:
  explicit Messages(HWND owner) : owner_(owner) {}
  void ShowMessage(const std::string& text) override;
  // The top-level error handler's box: error icon, a full stop added where missing.
  void ShowError(const std::string& text);

 private:
  HWND owner_;
};

}  // namespace ambrell::win32
