#pragma once

#include <QApplication>
#include <exception>

#include "message_sink.h"

namespace platform {

class MainForm;

// The application object: its title, whether the main window is shown when the event loop
// starts, and the top-level error handler.
class Application : public QApplication {
 public:
  Application(int& argc, char** argv);

  // The title shown in the task bar and as every message box's caption.
  void SetTitle(const QString& title);
  static QString Title();

  void SetShowMainForm(bool show) { showMainForm_ = show; }

  // Runs the event loop until `mainForm` is closed; closing it ends the application, also
  // when it was closed before the loop started.
  int Run(MainForm& mainForm);

 private:
  bool showMainForm_ = true;
};

// Runs one handler through the top-level error handler: an exception it raises is shown
// in an error box, and control goes back to whoever called, never across the event loop.
template <class Handler>
void Guarded(Handler&& handler) noexcept {
  try {
    handler();
  } catch (const std::exception& error) {
    ShowError(QString::fromUtf8(error.what()));
  }
}

}  // namespace platform
