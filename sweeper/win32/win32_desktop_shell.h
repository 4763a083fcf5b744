#pragma once

#include "desktop_shell.h"

namespace kestrin {

// The desktop as user32 shows it: the task bar is the top-level window of class
// "Shell_TrayWnd", the notification area its child of class "TrayNotifyWnd".
class Win32DesktopShell : public DesktopShell {
 public:
  WindowHandle FindTaskBar() override;
  WindowHandle FindNotificationArea(WindowHandle taskBar) override;
  std::optional<ScreenRect> GetWindowRect(WindowHandle window) override;
  int32_t GetSystemMetric(SystemMetric metric) override;
  ScreenPoint GetPointerPosition() override;
  void MovePointer(int32_t x, int32_t y) override;
  void YieldTimeSlice() override;
  void Repaint(WindowHandle window, unsigned flags) override;
};

}  // namespace kestrin
