// Browsing: the folder tree hands its folder to the file list, whose selection is previewed.
#include <QPainter>

#include "preview_size.h"
#include "shrink_picture.h"
#include "texts.h"
#include "tform1.h"

namespace ambrell {
namespace {

// Where the maker's name starts, from the preview's bottom-right corner.
constexpr int kMarkFromRight = 68;
constexpr int kMarkFromBottom = 13;

QImage ToImage(const Bitmap24& bitmap) {
  QImage image(bitmap.width, bitmap.height, QImage::Format_RGB888);
  for (int32_t y = 0; y < bitmap.height; ++y)
    std::copy(bitmap.Row(y), bitmap.Row(y) + bitmap.stride(), image.scanLine(y));
  return image;
}

}  // namespace

void TForm1::ShellTreeView1Change() { FileListBox1->SetFolder(ShellTreeView1->SelectedFolderPath()); }

void TForm1::FileListBox1Change() {
  const PictureSize box{Image1->width(), Image1->height()};
  const std::string path = FileListBox1->SelectedFilePath();
  if (path.empty()) return;
  PreviewSize preview;
  const Bitmap24 picture = DecodeFileUpright(path, [&](PictureSize upright) {
    preview = PlanPreview(upright, box);
    return preview.size;
  });
  QImage shown = ToImage(picture);
  if (preview.reduced) {
    // The maker's name in the window font, each character cell filled white.
    QPainter painter(&shown);
    painter.setFont(font());
    const QString name = QString::fromUtf8(texts::kMakerName);
    const QRect cell(shown.width() - kMarkFromRight, shown.height() - kMarkFromBottom,
                     painter.fontMetrics().horizontalAdvance(name), painter.fontMetrics().height());
    painter.fillRect(cell, Qt::white);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(cell, Qt::AlignLeft | Qt::AlignTop, name);
  }
  Image1->SetPicture(shown);
}

}  // namespace ambrell
