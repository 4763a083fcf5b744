// kestrin for Windows: a hidden window whose creation sweeps the notification area's
// icons; its one-second timer closes it, which ends the program.

#include <windows.h>

#include <exception>
#include <string>

#include "tray_sweep.h"
#include "win32_desktop_shell.h"

namespace {

constexpr wchar_t kTitle[] = L"kestrin";
constexpr wchar_t kWindowClass[] = L"TForm1";
constexpr UINT_PTR kTimer1 = 1;
constexpr UINT kInterval = 1000;

// Set when the timer closed the window: also while its creation still showed an error.
bool closedByTimer = false;

std::wstring Widened(const char* text) {
  const int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  std::wstring wide(length > 0 ? size_t(length) - 1 : 0, L'\0');
  if (length > 1) MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), length);
  return wide;
}

// The top-level error handler: the text with a full stop, in a box captioned "kestrin".
void ShowError(const std::exception& error) {
  std::wstring text = Widened(error.what());
  if (text.empty() || text.back() != L'.') text += L'.';
  MessageBoxW(nullptr, text.c_str(), kTitle, MB_OK | MB_ICONERROR);
}

void FormCreate() {
  kestrin::Win32DesktopShell shell;
  kestrin::SweepTray(shell);
}

LRESULT CALLBACK Form1Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      SetTimer(window, kTimer1, kInterval, nullptr);
      try {
        FormCreate();
      } catch (const std::exception& error) {
        ShowError(error);
      }
      return 0;
    case WM_TIMER:
      if (wParam == kTimer1) {
        KillTimer(window, kTimer1);
        closedByTimer = true;
        DestroyWindow(window);
      }
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  WNDCLASSW form{};
  form.lpfnWndProc = Form1Procedure;
  form.hInstance = instance;
  form.lpszClassName = kWindowClass;
  form.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
  form.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  if (!RegisterClassW(&form)) return 1;
  // Never shown: the window only carries the creation handler and the timer.
  const RECT client{0, 0, 115, 45};
  RECT outer = client;
  AdjustWindowRect(&outer, WS_OVERLAPPEDWINDOW, FALSE);
  // An error box shown from the creation handler runs the timer too; when the tick closes
  // the window there, creation reports no window, and the quit message is already waiting.
  if (!CreateWindowExW(0, kWindowClass, L"Form1", WS_OVERLAPPEDWINDOW | WS_MINIMIZE, CW_USEDEFAULT, CW_USEDEFAULT,
                       outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr, instance, nullptr) &&
      !closedByTimer)
    return 1;
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return int(message.wParam);
}
