#pragma once

#include <QLabel>

namespace platform {

// Shows a picture centred, at its own size, never stretched; what does not fit is cut off.
class Image : public QLabel {
 public:
  explicit Image(QWidget* parent = nullptr);
  void SetPicture(const QImage& picture);
  const QImage& Picture() const { return picture_; }

 private:
  QImage picture_;
};

}  // namespace platform
