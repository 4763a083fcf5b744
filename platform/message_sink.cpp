/*
 * Routes every message through one replaceable sink, by default a modal Qt box with a single OK
 * button that Enter and Escape both press.
 */
#include "message_sink.h"

#include <QMessageBox>
#include <QPushButton>

#include "application.h"

namespace platform {
namespace {

class MessageBoxSink : public MessageSink {
 public:
  void Show(const Message& message) override {
    QMessageBox box(message.icon == MessageIcon::Error ? QMessageBox::Critical : QMessageBox::NoIcon, message.caption,
                    message.text, QMessageBox::NoButton);
    QPushButton* ok = box.addButton("OK", QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
  }
};

MessageSink& DefaultSink() {
  static MessageBoxSink standard;
  return standard;
}

// Returns a reference to the pointer so SetMessageSink can redirect it; both statics are built on
// first use.
MessageSink*& CurrentSink() {
  static MessageSink* current = &DefaultSink();
  return current;
}

}  // namespace

void SetMessageSink(MessageSink* sink) { CurrentSink() = sink ? sink : &DefaultSink(); }

void ShowMessage(const QString& text) { CurrentSink()->Show({Application::Title(), text}); }

void ShowError(const QString& text) {
  // "Disk full" is shown as "Disk full."; text already ending in '.' is left as it is.
  const QString shown = text.endsWith('.') ? text : text + '.';
  CurrentSink()->Show({Application::Title(), shown, MessageIcon::Error});
}

}  // namespace platform
