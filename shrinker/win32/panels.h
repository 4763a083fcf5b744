#pragma once

#include <windows.h>

#include <string>

namespace ambrell::win32 {

// The class library's windowed group box: a container that draws an etched frame with its
// caption on it and hands its children's notifications on to the form.
HWND CreateGroupBox(HWND parent, int id, const std::wstring& caption, HFONT font);

// A splitter bar; dragging it sends the form kSplitterMoved with the bar's ID and the
// distance dragged (along the bar's direction of movement) in lParam.
inline constexpr UINT kSplitterMoved = WM_APP + 1;
enum class SplitterDirection { UpDown, LeftRight };
HWND CreateSplitter(HWND parent, int id, SplitterDirection direction);

// Registers both window classes; once, before the first Create.
void RegisterPanels(HINSTANCE instance);

}  // namespace ambrell::win32
