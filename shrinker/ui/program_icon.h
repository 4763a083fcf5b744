#pragma once

#include <QIcon>

namespace ambrell {

// The picture shrinker's own icon: a landscape picture with a smaller copy in front.
QIcon ProgramIcon();

}  // namespace ambrell
