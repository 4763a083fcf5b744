#include "application.h"

#include "main_form.h"

namespace platform {
namespace {

// Kept apart from Qt's display name, which Qt would append to every window's caption.
QString& StoredTitle() {
  static QString title;
  return title;
}

}  // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv) { setQuitOnLastWindowClosed(false); }

void Application::SetTitle(const QString& title) { StoredTitle() = title; }

QString Application::Title() { return StoredTitle(); }

int Application::Run(MainForm& mainForm) {
  if (mainForm.WasClosed()) return 0;
  if (showMainForm_) mainForm.show();
  return exec();
}

}  // namespace platform
