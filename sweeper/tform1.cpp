/*
 * Builds the sweeper's minimized main form. The constructor starts a one-second timer and then
 * runs FormCreate, which hides the main form and sweeps the tray through the given DesktopShell.
 * The timer's first tick closes the form.
 */
#include "tform1.h"

#include "tray_sweep.h"

namespace kestrin {

TForm1::TForm1(platform::Application& application, DesktopShell& shell) : application_(application), shell_(shell) {
  setObjectName("Form1");
  setWindowTitle("Form1");
  resize(115, 45);
  setWindowState(Qt::WindowMinimized);
  Timer1.setObjectName("Timer1");
  Timer1.setInterval(1000);
  QObject::connect(&Timer1, &QTimer::timeout, this, [this] { platform::Guarded([this] { Timer1Timer(); }); });
  Timer1.start();
  platform::Guarded([this] { FormCreate(); });
}

void TForm1::FormCreate() {
  application_.SetShowMainForm(false);
  SweepTray(shell_);
}

void TForm1::Timer1Timer() { close(); }

}  // namespace kestrin
