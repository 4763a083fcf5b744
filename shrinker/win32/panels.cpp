/*
 * Supplies two window classes used to lay out the form. The group box paints its own etched frame
 * and caption and keeps its font in GWLP_USERDATA. It forwards its children's notifications and
 * colour requests to the top-level window, so controls placed inside a box still reach the form's
 * procedure. The splitter stores its direction in GWLP_USERDATA when created. A drag captures the
 * mouse, remembers the grab point as a window property, and reports each movement to the form as
 * kSplitterMoved with the distance from that point.
 */
#include "panels.h"

#include <windowsx.h>

namespace ambrell::win32 {
namespace {

constexpr wchar_t kGroupBoxClass[] = L"TGroupBox";
constexpr wchar_t kSplitterClass[] = L"TSplitter";
// The splitter's user data is 1 for a left-right bar and 0 for up-down.
constexpr UINT_PTR kLeftRight = 1;

// GA_ROOT reaches the top-level window even when a box sits inside another box.
HWND Form(HWND window) { return GetAncestor(window, GA_ROOT); }

void PaintGroupBox(HWND box) {
  PAINTSTRUCT paint;
  const HDC dc = BeginPaint(box, &paint);
  RECT client;
  GetClientRect(box, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
  const HGDIOBJ oldFont = SelectObject(dc, HFONT(SendMessageW(box, WM_GETFONT, 0, 0)));
  TEXTMETRICW metrics;
  GetTextMetricsW(dc, &metrics);
  wchar_t caption[256];
  // The caption is read into a 256-character buffer, so at most 255 characters are drawn.
  const int length = GetWindowTextW(box, caption, 256);
  RECT frame = client;
  // With a caption, the frame drops half a text height so its top edge runs through the middle of
  // the caption line; without one, the frame starts at the top.
  if (length > 0) frame.top += metrics.tmHeight / 2;
  DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
  if (length > 0) {
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkMode(dc, OPAQUE);
    // The caption starts 8 pixels in. Its padding spaces and opaque button-face background blank
    // out the frame line behind the text.
    RECT text{8, 0, client.right - 8, metrics.tmHeight};
    DrawTextW(dc, (L" " + std::wstring(caption, size_t(length)) + L" ").c_str(), -1, &text,
              DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
  }
  SelectObject(dc, oldFont);
  EndPaint(box, &paint);
}

LRESULT CALLBACK GroupBoxProcedure(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      PaintGroupBox(box);
      return 0;
    case WM_ERASEBKGND:
      // Returning 1 skips the default erase, since PaintGroupBox fills the whole client area
      // itself.
      return 1;
    case WM_SETFONT:
      // DefWindowProcW does not keep a font, so the box stores it here and answers WM_GETFONT from
      // the same slot.
      SetWindowLongPtrW(box, GWLP_USERDATA, LONG_PTR(wParam));
      return 0;
    case WM_GETFONT:
      return GetWindowLongPtrW(box, GWLP_USERDATA);
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
      // Notifications go to the root form rather than the direct parent, so nested boxes need no
      // forwarding of their own.
      return SendMessageW(Form(box), message, wParam, lParam);
  }
  return DefWindowProcW(box, message, wParam, lParam);
}

LRESULT CALLBACK SplitterProcedure(HWND bar, UINT message, WPARAM wParam, LPARAM lParam) {
  const bool leftRight = GetWindowLongPtrW(bar, GWLP_USERDATA) == kLeftRight;
  switch (message) {
    case WM_SETCURSOR:
      SetCursor(LoadCursorW(nullptr, leftRight ? IDC_SIZEWE : IDC_SIZENS));
      return TRUE;
    case WM_LBUTTONDOWN:
      SetCapture(bar);
      // The grab point is in the bar's own client coordinates, along the bar's direction of
      // movement.
      SetPropW(bar, L"GrabbedAt", HANDLE(INT_PTR(leftRight ? GET_X_LPARAM(lParam) : GET_Y_LPARAM(lParam))));
      return 0;
    case WM_MOUSEMOVE:
      if (GetCapture() == bar) {
        const int at = leftRight ? GET_X_LPARAM(lParam) : GET_Y_LPARAM(lParam);
        // For example, grabbed at x = 3 and now at x = 10, the bar reports 7. Distances are
        // measured in the bar's coordinates, so once the form moves the bar, later distances count
        // from the bar's new place.
        const int moved = at - int(INT_PTR(GetPropW(bar, L"GrabbedAt")));
        // Moves along the other axis give zero and send nothing.
        if (moved != 0) SendMessageW(Form(bar), kSplitterMoved, WPARAM(GetDlgCtrlID(bar)), LPARAM(moved));
      }
      return 0;
    case WM_LBUTTONUP:
      // Releasing capture ends the drag, since WM_MOUSEMOVE reports only while the bar holds the
      // capture.
      ReleaseCapture();
      return 0;
    case WM_NCDESTROY:
      RemovePropW(bar, L"GrabbedAt");
      break;
  }
  return DefWindowProcW(bar, message, wParam, lParam);
}

}  // namespace

void RegisterPanels(HINSTANCE instance) {
  WNDCLASSW box{};
  box.lpfnWndProc = GroupBoxProcedure;
  box.hInstance = instance;
  box.lpszClassName = kGroupBoxClass;
  box.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  RegisterClassW(&box);
  WNDCLASSW splitter{};
  splitter.lpfnWndProc = SplitterProcedure;
  splitter.hInstance = instance;
  splitter.lpszClassName = kSplitterClass;
  // The splitter is erased with the class brush; the group box registers none and paints itself.
  splitter.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  RegisterClassW(&splitter);
}

HWND CreateGroupBox(HWND parent, int id, const std::wstring& caption, HFONT font) {
  // WS_EX_CONTROLPARENT lets the dialog message loop tab into the controls inside the box.
  const HWND box = CreateWindowExW(WS_EX_CONTROLPARENT, kGroupBoxClass, caption.c_str(),
                                   WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0, 0, 0, parent,
                                   HMENU(INT_PTR(id)), HINSTANCE(GetWindowLongPtrW(parent, GWLP_HINSTANCE)), nullptr);
  SendMessageW(box, WM_SETFONT, WPARAM(font), FALSE);
  return box;
}

HWND CreateSplitter(HWND parent, int id, SplitterDirection direction) {
  const HWND bar = CreateWindowExW(0, kSplitterClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, 0, 0, parent,
                                   HMENU(INT_PTR(id)), HINSTANCE(GetWindowLongPtrW(parent, GWLP_HINSTANCE)), nullptr);
  // The direction is set right after creation; until then the user data reads 0, which means
  // up-down.
  SetWindowLongPtrW(bar, GWLP_USERDATA, direction == SplitterDirection::LeftRight ? LONG_PTR(kLeftRight) : 0);
  return bar;
}

}  // namespace ambrell::win32
