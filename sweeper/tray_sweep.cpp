/*
 * Lays a grid of small-icon cells over the notification area's rectangle, one pointer position per
 * cell corner. SweepTray moves the pointer through them via the DesktopShell, then puts it back
 * and repaints the area.
 */
#include "tray_sweep.h"

namespace kestrin {

std::vector<ScreenPoint> SweepOrder(const TrayGeometry& g) {
  if (g.cellWidth == 0 || g.cellHeight == 0) throw DivisionByZero();
  const ScreenRect& r = g.area;
  const int32_t rows = (r.bottom - r.top) / g.cellHeight;
  const int32_t columns = (r.right - r.left) / g.cellWidth;
  std::vector<ScreenPoint> positions;
  // The loops use <=, so one extra row and column are visited. For example, a 100-pixel-wide area
  // with 16-pixel cells gives columns = 6 and seven positions per row, at x = left, left+16, …,
  // left+96.
  for (int32_t row = 0; row <= rows; ++row) {
    for (int32_t column = 0; column <= columns; ++column)
      positions.push_back({r.left + column * g.cellWidth, r.top + row * g.cellHeight});
  }
  return positions;
}

void SweepTray(DesktopShell& shell) {
  const WindowHandle area = shell.FindNotificationArea(shell.FindTaskBar());
  const std::optional<ScreenRect> rect = shell.GetWindowRect(area);
  if (!rect) return;
  TrayGeometry geometry{*rect, 0, 0};
  geometry.cellWidth = shell.GetSystemMetric(SystemMetric::SmallIconWidth);
  geometry.cellHeight = shell.GetSystemMetric(SystemMetric::SmallIconHeight);
  const ScreenPoint saved = shell.GetPointerPosition();
  for (const ScreenPoint& position : SweepOrder(geometry)) {
    shell.MovePointer(position.x, position.y);
    shell.YieldTimeSlice();
  }
  shell.MovePointer(saved.x, saved.y);
  shell.Repaint(area, kInvalidate | kErase | kUpdateNow);
}

}  // namespace kestrin
