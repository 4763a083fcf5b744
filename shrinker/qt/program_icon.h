#pragma once

#include <QIcon>
#include <QImage>

namespace ambrell {

inline constexpr int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

// The picture shrinker's own icon: a landscape picture with a smaller copy in front.
QIcon ProgramIcon();

// The icon at one size, for the icon theme's folders.
QImage RenderProgramIcon(int size);

}  // namespace ambrell
