#pragma once

#include <cstdint>
#include <optional>

namespace kestrin {

using WindowHandle = uint64_t;  // 0: no window

struct ScreenPoint {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const ScreenPoint&) const = default;
};

// Right and bottom are exclusive.
struct ScreenRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  bool operator==(const ScreenRect&) const = default;
};

enum class SystemMetric { SmallIconWidth = 49, SmallIconHeight = 50 };

// How a window is repainted: invalidated, its background erased, repainted at once.
enum RepaintFlag : unsigned { kInvalidate = 0x1, kErase = 0x4, kUpdateNow = 0x100 };

// What the tray sweep needs from the window system, and nothing more.
class DesktopShell {
 public:
  virtual ~DesktopShell() = default;

  virtual WindowHandle FindTaskBar() = 0;
  virtual WindowHandle FindNotificationArea(WindowHandle taskBar) = 0;
  virtual std::optional<ScreenRect> GetWindowRect(WindowHandle window) = 0;
  virtual int32_t GetSystemMetric(SystemMetric metric) = 0;
  virtual ScreenPoint GetPointerPosition() = 0;
  virtual void MovePointer(int32_t x, int32_t y) = 0;
  virtual void YieldTimeSlice() = 0;
  virtual void Repaint(WindowHandle window, unsigned flags) = 0;
};

}  // namespace kestrin
