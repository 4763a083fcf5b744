// Writes the program's icon as PNG files, one folder a size, for the icon theme:
//   render-icons FOLDER  →  FOLDER/16x16/apps/ambrell.png … FOLDER/256x256/apps/ambrell.png
#include <QDir>
#include <cstdio>

#include "program_icon.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: render-icons FOLDER\n");
    return 2;
  }
  for (const int size : ambrell::kIconSizes) {
    const QString folder = QString("%1/%2x%2/apps").arg(argv[1]).arg(size);
    if (!QDir().mkpath(folder) || !ambrell::RenderProgramIcon(size).save(folder + "/ambrell.png")) {
      std::fprintf(stderr, "render-icons: cannot write %s\n", qPrintable(folder));
      return 1;
    }
  }
  return 0;
}
