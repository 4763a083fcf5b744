/*
 * Shows the last picture given as a centred pixmap, never rescaled, and keeps a copy for reading
 * back.
 */
#include "image.h"

#include <QPixmap>

namespace platform {

Image::Image(QWidget* parent) : QLabel(parent) {
  setAlignment(Qt::AlignCenter);
  setMinimumSize(1, 1);
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
}

void Image::SetPicture(const QImage& picture) {
  picture_ = picture;
  setPixmap(QPixmap::fromImage(picture));
}

}  // namespace platform
