#pragma once

#include <QString>

namespace platform {

enum class MessageIcon { None, Error };

struct Message {
  QString caption;
  QString text;
  MessageIcon icon = MessageIcon::None;
};

// Where every message box goes. The default shows a modal box centred on the screen with
// one "OK" button; tests put a recording sink in its place.
class MessageSink {
 public:
  virtual ~MessageSink() = default;
  virtual void Show(const Message& message) = 0;
};

// Replaces the sink; nullptr puts the default back.
void SetMessageSink(MessageSink* sink);

// A plain message: captioned with the application's title, no icon.
void ShowMessage(const QString& text);

// An error: captioned with the application's title, error icon, full stop added when the
// text does not end in one.
void ShowError(const QString& text);

}  // namespace platform
