#pragma once

#include <QString>

namespace platform {

// Orders names as people read them: runs of digits by their value ("photos 9" before
// "photos 10"), everything else without regard to case.
bool NaturalLess(const QString& a, const QString& b);

}  // namespace platform
