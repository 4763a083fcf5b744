/*
 * Wraps the standard controls, turning UTF-8 text into UTF-16 and back. ProgressBar keeps its own
 * range and position and sends both on every change. BatchWatch is used as Begin, then repeated
 * Check calls, then End: it shows the stop hint and keeps the window painting while dropping user
 * input. Messages shows task-modal message boxes under the application title.
 */
#include "win32_controls.h"

#include <commctrl.h>

#include <algorithm>

#include "texts.h"
#include "utf16.h"

namespace ambrell::win32 {

// One character more than the length is reserved for the terminator. The string is then cut to the
// count copied, which gives an empty string for an empty or failed read.
std::wstring WindowText(HWND window) {
  std::wstring text(size_t(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(size_t(GetWindowTextW(window, text.data(), int(text.size()))));
  return text;
}

std::string Edit::Text() const { return Utf8(WindowText(edit_)); }

void Edit::SetText(const std::string& text) { SetWindowTextW(edit_, Utf16(text).c_str()); }

void GroupBox::SetCaption(const std::string& caption) {
  SetWindowTextW(box_, Utf16(caption).c_str());
  InvalidateRect(box_, nullptr, TRUE);
}

// The caret moves to the end and the line replaces the empty selection there. A line break goes
// before every line but the first. UpdateWindow repaints at once, since a running batch may not
// pump messages.
void Memo::Append(const std::string& line) {
  const int end = GetWindowTextLengthW(edit_);
  SendMessageW(edit_, EM_SETSEL, end, end);
  const std::wstring added = (end > 0 ? L"\r\n" : L"") + Utf16(line);
  SendMessageW(edit_, EM_REPLACESEL, FALSE, LPARAM(added.c_str()));
  SendMessageW(edit_, EM_SCROLLCARET, 0, 0);
  UpdateWindow(edit_);
}

// The range stays ordered: on 0..10, SetMin(20) gives 20..20. SetMax lowers the minimum the same
// way.
void ProgressBar::SetMin(int min) {
  min_ = min;
  max_ = std::max(max_, min_);
  Apply();
}

void ProgressBar::SetMax(int max) {
  max_ = max;
  min_ = std::min(min_, max_);
  Apply();
}

void ProgressBar::SetPosition(int position) {
  position_ = position;
  Apply();
  UpdateWindow(bar_);
}

void ProgressBar::Apply() {
  // The position is kept within the range, so a later range change can move it.
  position_ = std::clamp(position_, min_, max_);
  SendMessageW(bar_, PBM_SETRANGE32, WPARAM(min_), LPARAM(max_));
  SendMessageW(bar_, PBM_SETPOS, WPARAM(position_), 0);
}

void BatchWatch::Begin() {
  busy_ = true;
  ShowWindow(hint_, SW_SHOW);
  UpdateWindow(hint_);
}

// Empties the queue without blocking. Escape asks the batch to stop. Keyboard, mouse, drop and
// command messages are thrown away, so no new action can start mid-batch. A WM_QUIT is posted
// again, so the main loop still ends, and Check returns with the rest left queued.
void BatchWatch::Check(std::stop_source& stop) {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE) {
      stop.request_stop();
      continue;
    }
    const bool input = (message.message >= WM_KEYFIRST && message.message <= WM_KEYLAST) ||
                       (message.message >= WM_MOUSEFIRST && message.message <= WM_MOUSELAST) ||
                       (message.message >= WM_NCMOUSEMOVE && message.message <= WM_NCXBUTTONDBLCLK) ||
                       message.message == WM_DROPFILES || message.message == WM_COMMAND;
    if (input) continue;
    if (message.message == WM_QUIT) {
      PostQuitMessage(int(message.wParam));
      return;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

void BatchWatch::End() {
  ShowWindow(hint_, SW_HIDE);
  busy_ = false;
}

void Messages::ShowMessage(const std::string& text) {
  MessageBoxW(owner_, Utf16(text).c_str(), Utf16(texts::kApplicationTitle).c_str(), MB_OK | MB_TASKMODAL);
}

void Messages::ShowError(const std::string& text) {
  // Adds a closing period unless the text already ends with one.
  const std::string shown = text.ends_with('.') ? text : text + ".";
  MessageBoxW(owner_, Utf16(shown).c_str(), Utf16(texts::kApplicationTitle).c_str(),
              MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

}  // namespace ambrell::win32
