/*
 * Builds the program's icon by painting one scene at seven square sizes and adding each as its own
 * pixmap, so the icon has a drawn size near whatever size it is asked for. Each pixmap holds two
 * framed pictures made by the same drawing routine. The large one sits at the top left, and a
 * smaller one overlaps it at the bottom right; the smaller one is drawn second, so it sits in
 * front.
 */
#include "program_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace ambrell {
namespace {

// A framed picture of hills under a sun, filling `frame`.
void DrawPicture(QPainter& painter, QRectF frame) {
  // The outline width scales with the frame, so a frame 24 pixels wide gets a one-pixel pen.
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
  // Closing the path runs the outline back along the bottom between the two foot points, so the
  // filled hills form one closed shape.
  hills.closeSubpath();
  painter.setBrush(QColor(70, 150, 80));
  painter.drawPath(hills);
}

QPixmap Rendered(int size) {
  QPixmap pixmap(size, size);
  // The transparent fill keeps the corners outside the rounded frames see-through.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  // For size 32 the back frame spans about 1.3 to 24.3 and the front frame 16.6 to 30.7, so they
  // overlap by about 7.7 pixels.
  DrawPicture(painter, QRectF(size * 0.04, size * 0.04, size * 0.72, size * 0.72));
  DrawPicture(painter, QRectF(size * 0.52, size * 0.52, size * 0.44, size * 0.44));
  return pixmap;
}

}  // namespace

QIcon ProgramIcon() {
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64, 128, 256}) icon.addPixmap(Rendered(size));
  return icon;
}

}  // namespace ambrell
