#pragma once

#include <QWidget>

namespace platform {

// The program's main window: closing it ends the application.
class MainForm : public QWidget {
 public:
  using QWidget::QWidget;
  bool WasClosed() const { return closed_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  bool closed_ = false;
};

}  // namespace platform
