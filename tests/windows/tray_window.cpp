// A stand-in for the Windows task bar, for kestrin.exe's tests under Wine.
//
//   tray_window.exe LOG HELD STOP
//
// Creates a top-level window of class "Shell_TrayWnd" at (100, 700), 800 by 48, with a
// child of class "TrayNotifyWnd" at (600, 4), 100 by 40 (so the notification area's screen
// rectangle is 700,704 to 800,744), paints both, puts the pointer at (5, 7) and writes
// "ready" to LOG. Then it writes a line for each thing it receives:
//   move X Y      a WM_MOUSEMOVE, in screen coordinates
//   repaint       the notification area was erased and is being painted: the paint is
//                 held until the file HELD exists, so that the test can look at the
//                 pointer while the program that asked for the repaint still waits for it
// Once the file STOP exists it writes "pointer X Y", where the pointer is, and ends.

#include <windows.h>

#include <cstdio>

namespace {

FILE* logFile;
const wchar_t* heldFile;
const wchar_t* stopFile;
bool ready = false;
bool erased = false;

bool Exists(const wchar_t* path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

void Log(const char* format, int x = 0, int y = 0) {
  if (!ready) return;
  std::fprintf(logFile, format, x, y);
  std::fflush(logFile);
}

POINT Pointer() {
  POINT point{};
  GetCursorPos(&point);
  return point;
}

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_MOUSEMOVE: {
      POINT point{short(LOWORD(lParam)), short(HIWORD(lParam))};
      ClientToScreen(window, &point);
      Log("move %d %d\n", point.x, point.y);
      return 0;
    }
    case WM_ERASEBKGND:
      erased = true;
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_PAINT: {
      PAINTSTRUCT paint;
      BeginPaint(window, &paint);
      EndPaint(window, &paint);
      wchar_t name[32];
      GetClassNameW(window, name, 32);
      if (ready && erased && lstrcmpW(name, L"TrayNotifyWnd") == 0) {
        Log("repaint\n");
        while (!Exists(heldFile)) Sleep(10);
      }
      erased = false;
      return 0;
    }
    case WM_TIMER:
      if (Exists(stopFile)) {
        const POINT pointer = Pointer();
        Log("pointer %d %d\n", pointer.x, pointer.y);
        PostQuitMessage(0);
      }
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

HWND Make(const wchar_t* className, DWORD style, int x, int y, int width, int height, HWND parent) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = Procedure;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = className;
  windowClass.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  RegisterClassW(&windowClass);
  return CreateWindowExW(WS_EX_TOOLWINDOW, className, L"", style, x, y, width, height, parent, nullptr,
                         windowClass.hInstance, nullptr);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 4 || !(logFile = _wfopen(argv[1], L"wb"))) return 2;
  heldFile = argv[2];
  stopFile = argv[3];
  HWND taskBar = Make(L"Shell_TrayWnd", WS_POPUP | WS_VISIBLE, 100, 700, 800, 48, nullptr);
  HWND area = Make(L"TrayNotifyWnd", WS_CHILD | WS_VISIBLE, 600, 4, 100, 40, taskBar);
  if (!taskBar || !area) return 3;
  // Paints both windows before returning, so that what the log shows later is kestrin's.
  UpdateWindow(taskBar);
  SetCursorPos(5, 7);
  ready = true;
  if (FindWindowW(L"Shell_TrayWnd", nullptr) != taskBar) Log("another Shell_TrayWnd is found first\n");
  Log("ready\n");
  SetTimer(taskBar, 1, 50, nullptr);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  return 0;
}
