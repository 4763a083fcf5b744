#pragma once

#include <xcb/xcb.h>

#include <memory>
#include <stdexcept>

#include "desktop_shell.h"

namespace kestrin {

class NoDisplay : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The desktop as the X server shows it. The notification area is the owner of the
// freedesktop system tray selection of the default screen; the task bar is its top-level
// ancestor. Coordinates are the root window's.
class X11DesktopShell : public DesktopShell {
 public:
  // Connects to $DISPLAY; throws NoDisplay when that fails.
  X11DesktopShell();

  WindowHandle FindTaskBar() override;
  WindowHandle FindNotificationArea(WindowHandle taskBar) override;
  std::optional<ScreenRect> GetWindowRect(WindowHandle window) override;
  int32_t GetSystemMetric(SystemMetric metric) override;
  ScreenPoint GetPointerPosition() override;
  void MovePointer(int32_t x, int32_t y) override;
  void YieldTimeSlice() override;
  void Repaint(WindowHandle window, unsigned flags) override;

 private:
  struct Disconnect {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
  };

  xcb_atom_t Atom(const char* name);
  xcb_window_t TrayManager();
  xcb_window_t ParentOf(xcb_window_t window);

  std::unique_ptr<xcb_connection_t, Disconnect> connection_;
  xcb_window_t root_ = 0;
  int screenNumber_ = 0;
};

}  // namespace kestrin
