#pragma once

#include <QTimer>

#include "application.h"
#include "desktop_shell.h"
#include "main_form.h"

namespace kestrin {

// The sweeper's hidden main window: its creation sweeps the tray, and the first tick of
// its one-second timer closes it, which ends the program.
class TForm1 : public platform::MainForm {
 public:
  TForm1(platform::Application& application, DesktopShell& shell);

  void FormCreate();
  void Timer1Timer();

 private:
  platform::Application& application_;
  DesktopShell& shell_;
  QTimer Timer1;
};

}  // namespace kestrin
