#include "main_form.h"

#include <QCloseEvent>
#include <QCoreApplication>

namespace platform {

void MainForm::closeEvent(QCloseEvent* event) {
  closed_ = true;
  event->accept();
  // Ends every event loop, a modal box's included, as the end of the program does.
  QCoreApplication::exit(0);
}

}  // namespace platform
