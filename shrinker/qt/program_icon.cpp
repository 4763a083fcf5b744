/*
 * Paints the icon with QPainter. Each size is a transparent square ARGB image holding two copies
 * of one framed landscape: a large one at the top left and a smaller one overlapping it at the
 * bottom right. ProgramIcon gathers one pixmap for each size in kIconSizes.
 */
#include "program_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace ambrell {
namespace {

// A framed picture of hills under a sun, filling `frame`.
void DrawPicture(QPainter& painter, QRectF frame) {
  // Frame line width and corner radius scale with the frame, so both copies keep the same
  // proportions.
  painter.setPen(QPen(QColor(40, 60, 90), frame.width() / 24));
  painter.setBrush(QColor(150, 200, 240));
  painter.drawRoundedRect(frame, frame.width() / 10, frame.width() / 10);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(255, 200, 60));
  painter.drawEllipse(QPointF(frame.left() + frame.width() * 0.7, frame.top() + frame.height() * 0.3),
                      frame.width() * 0.11, frame.width() * 0.11);
  QPainterPath hills;
  hills.moveTo(frame.left() + frame.width() * 0.06, frame.bottom() - frame.height() * 0.08);
  hills.lineTo(frame.left() + frame.width() * 0.38, frame.top() + frame.height() * 0.42);
  hills.lineTo(frame.left() + frame.width() * 0.6, frame.top() + frame.height() * 0.68);
  hills.lineTo(frame.left() + frame.width() * 0.74, frame.top() + frame.height() * 0.56);
  hills.lineTo(frame.right() - frame.width() * 0.06, frame.bottom() - frame.height() * 0.08);
  hills.closeSubpath();
  painter.setBrush(QColor(70, 150, 80));
  painter.drawPath(hills);
}

}  // namespace

QImage RenderProgramIcon(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  // At size 32 the first frame spans 1.28 to 24.32 and the second 16.64 to 30.72, so the second is
  // drawn over the first one's corner.
  DrawPicture(painter, QRectF(size * 0.04, size * 0.04, size * 0.72, size * 0.72));
  DrawPicture(painter, QRectF(size * 0.52, size * 0.52, size * 0.44, size * 0.44));
  return image;
}

QIcon ProgramIcon() {
  QIcon icon;
  for (int size : kIconSizes) icon.addPixmap(QPixmap::fromImage(RenderProgramIcon(size)));
  return icon;
}

}  // namespace ambrell
