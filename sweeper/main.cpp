// kestrin: sweeps the pointer over the notification area's icons, then exits.
#include <iostream>

#include "application.h"
#include "tform1.h"
#include "x11_desktop_shell.h"

int main(int argc, char** argv) {
  // The shell is built before the application, so a missing or unusable display ends the program
  // with code 1 and a hint.
  std::unique_ptr<kestrin::X11DesktopShell> shell;
  try {
    shell = std::make_unique<kestrin::X11DesktopShell>();
  } catch (const kestrin::NoDisplay& error) {
    std::cerr << "kestrin: " << error.what() << " (is DISPLAY set?)\n";
    return 1;
  }
  platform::Application application(argc, argv);
  application.SetTitle("kestrin");
  // Building the form already sweeps the tray, through FormCreate; Run then serves events until
  // the form's timer closes it.
  kestrin::TForm1 form(application, *shell);
  return application.Run(form);
}
