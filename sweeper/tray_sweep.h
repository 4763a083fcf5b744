#pragma once

#include <stdexcept>
#include <vector>

#include "desktop_shell.h"

namespace kestrin {

// The notification area's rectangle and the size of one icon cell.
struct TrayGeometry {
  ScreenRect area;
  int32_t cellWidth = 0;
  int32_t cellHeight = 0;
};

class DivisionByZero : public std::runtime_error {
 public:
  DivisionByZero() : std::runtime_error("Division by zero") {}
};

// The pointer positions of a sweep, row by row: the top-left corner of every cell, one
// column past the last full cell and one row past the last full row. Throws DivisionByZero
// for a cell side of 0.
std::vector<ScreenPoint> SweepOrder(const TrayGeometry& geometry);

// Moves the pointer over every cell of the notification area, puts it back and repaints
// the area. Does nothing when there is no notification area.
void SweepTray(DesktopShell& shell);

}  // namespace kestrin
