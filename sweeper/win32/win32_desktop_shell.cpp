/*
 * Implements DesktopShell over user32, with each method forwarding to one system call. Window
 * handles travel as 64-bit integers and are converted to and from HWND through uintptr_t.
 */
#include <windows.h>

#include "win32_desktop_shell.h"

namespace kestrin {
namespace {

HWND Window(WindowHandle handle) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(handle)); }
WindowHandle Handle(HWND window) { return static_cast<WindowHandle>(reinterpret_cast<uintptr_t>(window)); }

}  // namespace

WindowHandle Win32DesktopShell::FindTaskBar() { return Handle(FindWindowW(L"Shell_TrayWnd", nullptr)); }

WindowHandle Win32DesktopShell::FindNotificationArea(WindowHandle taskBar) {
  return Handle(FindWindowExW(Window(taskBar), nullptr, L"TrayNotifyWnd", nullptr));
}

std::optional<ScreenRect> Win32DesktopShell::GetWindowRect(WindowHandle window) {
  RECT rect;
  // A failed call gives no rectangle, and SweepTray then returns without moving the pointer.
  if (!::GetWindowRect(Window(window), &rect)) return std::nullopt;
  return ScreenRect{rect.left, rect.top, rect.right, rect.bottom};
}

int32_t Win32DesktopShell::GetSystemMetric(SystemMetric metric) {
  // Any metric other than SmallIconWidth is asked for as the small icon height.
  return GetSystemMetrics(metric == SystemMetric::SmallIconWidth ? SM_CXSMICON : SM_CYSMICON);
}

ScreenPoint Win32DesktopShell::GetPointerPosition() {
  POINT point{};
  GetCursorPos(&point);
  return {point.x, point.y};
}

void Win32DesktopShell::MovePointer(int32_t x, int32_t y) { SetCursorPos(x, y); }

// Sleep(0) gives the rest of the thread's time slice to any other ready thread.
void Win32DesktopShell::YieldTimeSlice() { Sleep(0); }

void Win32DesktopShell::Repaint(WindowHandle window, unsigned flags) {
  RedrawWindow(Window(window), nullptr, nullptr, flags);
}

}  // namespace kestrin
