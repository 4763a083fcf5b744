/*
 * Puts the form's output on Qt widgets and watches for Esc during a batch. Memo and ProgressBar
 * call repaint, which paints at once, so changes show while the caller keeps the event loop busy.
 * BatchWatch::Check runs the queued events once behind an input filter.
 */
#include "qt_controls.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>

#include "message_sink.h"
#include "texts.h"

namespace ambrell::qt {

void Memo::Append(const std::string& line) {
  memo_.appendPlainText(QString::fromStdString(line));
  memo_.viewport()->repaint();
}

void ProgressBar::SetPosition(int position) {
  bar_.SetPosition(position);
  bar_.repaint();
}

void Image::Show(const Bitmap24& picture, std::optional<form::Point> markAt) {
  QImage shown(picture.width, picture.height, QImage::Format_RGB888);
  for (int32_t y = 0; y < picture.height; ++y)
    std::copy(picture.Row(y), picture.Row(y) + picture.stride(), shown.scanLine(y));
  // The mark is the maker's name on a white cell sized from the font metrics, drawn in the
  // widget's text colour with its top left corner at markAt.
  if (markAt) {
    QPainter painter(&shown);
    painter.setFont(image_.font());
    const QString name = QString::fromUtf8(texts::kMakerName);
    const QRect cell(markAt->x, markAt->y, painter.fontMetrics().horizontalAdvance(name),
                     painter.fontMetrics().height());
    painter.fillRect(cell, Qt::white);
    painter.setPen(image_.palette().color(QPalette::WindowText));
    painter.drawText(cell, Qt::AlignLeft | Qt::AlignTop, name);
  }
  image_.SetPicture(shown);
}

namespace {

class InputFilter : public QObject {
 public:
  bool escaped = false;

 protected:
  // Every key press is swallowed, and Escape is only remembered; other input and Close are
  // swallowed too, so the window keeps painting but cannot be used or closed.
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
        escaped = escaped || static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
        return true;
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::Shortcut:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
      case QEvent::Wheel:
      case QEvent::ContextMenu:
      case QEvent::Close:
      case QEvent::DragEnter:
      case QEvent::DragMove:
      case QEvent::Drop:
      case QEvent::TouchBegin:
      case QEvent::TouchUpdate:
      case QEvent::TouchEnd:
        return true;
      default:
        return false;
    }
  }
};

}  // namespace

void BatchWatch::Begin() {
  hint_.show();
  hint_.repaint();
}

void BatchWatch::Check(std::stop_source& stop) {
  InputFilter filter;
  QCoreApplication::instance()->installEventFilter(&filter);
  // Queued events run only here, with the filter installed, so input that arrives between checks
  // is dropped at the next check.
  QCoreApplication::processEvents();
  QCoreApplication::instance()->removeEventFilter(&filter);
  if (filter.escaped) stop.request_stop();
}

void Messages::ShowMessage(const std::string& text) { platform::ShowMessage(QString::fromStdString(text)); }

}  // namespace ambrell::qt
