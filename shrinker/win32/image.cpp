/*
 * Gives the preview its own window class and keeps each window's picture in a heap-allocated
 * Shown. That object is reached through GWLP_USERDATA from WM_NCCREATE until WM_NCDESTROY deletes
 * it. Show turns the RGB rows of a Bitmap24 into a top-down 24-bit DIB section and, when asked,
 * stamps the maker's name into the bitmap itself. It then swaps the new bitmap in, publishes its
 * size as window properties and invalidates the window. Paint fills the background and copies the
 * bitmap, centred. The font arrives by WM_SETFONT and is used only for the mark.
 */
#include "image.h"

#include <memory>

#include "control_ids.h"
#include "texts.h"
#include "utf16.h"

namespace ambrell::win32 {
namespace {

constexpr wchar_t kClass[] = L"TImage";

// What one preview window holds: its picture as a device-independent bitmap, and the font.
struct Shown {
  // The bitmap is owned: ~Shown deletes it, and Show deletes the old one when it swaps in a new
  // one.
  HBITMAP bitmap = nullptr;
  int width = 0;
  int height = 0;
  // The font is only recorded, never deleted here.
  HFONT font = nullptr;
  ~Shown() {
    if (bitmap) DeleteObject(bitmap);
  }
};

// This is only valid between WM_NCCREATE and WM_NCDESTROY, while the pointer stored in the user
// data is live.
Shown& ShownBy(HWND window) { return *reinterpret_cast<Shown*>(GetWindowLongPtrW(window, GWLP_USERDATA)); }

void Paint(HWND window) {
  PAINTSTRUCT paint;
  const HDC dc = BeginPaint(window, &paint);
  RECT client;
  GetClientRect(window, &client);
  // Any area the picture does not cover keeps the button-face colour.
  FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
  const Shown& shown = ShownBy(window);
  if (shown.bitmap) {
    const HDC source = CreateCompatibleDC(dc);
    const HGDIOBJ old = SelectObject(source, shown.bitmap);
    // Negative offsets crop evenly. A 400-pixel-wide picture in a 300-pixel-wide window starts at
    // x = -50, cutting 50 pixels from each side.
    BitBlt(dc, (client.right - shown.width) / 2, (client.bottom - shown.height) / 2, shown.width, shown.height, source,
           0, 0, SRCCOPY);
    SelectObject(source, old);
    DeleteDC(source);
  }
  EndPaint(window, &paint);
}

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE:
      // Shown is allocated as creation begins. The break lets DefWindowProcW finish creating the
      // window.
      SetWindowLongPtrW(window, GWLP_USERDATA, LONG_PTR(new Shown));
      break;
    case WM_NCDESTROY:
      // Deleting Shown also frees its bitmap through ~Shown.
      delete &ShownBy(window);
      // Removes the two properties Show sets, so none stay on the destroyed window.
      RemovePropW(window, kPictureWidthProperty);
      RemovePropW(window, kPictureHeightProperty);
      break;
    case WM_SETFONT:
      // The redraw flag in lParam is ignored; a new font takes effect at the next mark.
      ShownBy(window).font = HFONT(wParam);
      return 0;
    case WM_PAINT:
      Paint(window);
      return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

void Image::Register(HINSTANCE instance) {
  WNDCLASSW image{};
  image.lpfnWndProc = Procedure;
  image.hInstance = instance;
  image.lpszClassName = kClass;
  image.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  RegisterClassW(&image);
}

HWND Image::Create(HWND parent, int id, HFONT font) {
  // The window is created at zero size and positioned later by its parent. The instance is taken
  // from the parent window.
  const HWND window =
      CreateWindowExW(0, kClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, 0, 0, parent, HMENU(INT_PTR(id)),
                      HINSTANCE(GetWindowLongPtrW(parent, GWLP_HINSTANCE)), nullptr);
  // Sending the font straight away means Shown.font is set before any Show draws a mark.
  SendMessageW(window, WM_SETFONT, WPARAM(font), FALSE);
  return window;
}

PictureSize Image::Size() const {
  RECT client;
  GetClientRect(window_, &client);
  // A client rectangle always starts at 0,0, so right and bottom are the width and height of the
  // area available for the preview.
  return {client.right, client.bottom};
}

void Image::Show(const Bitmap24& picture, std::optional<form::Point> markAt) {
  BITMAPINFO format{};
  format.bmiHeader.biSize = sizeof format.bmiHeader;
  format.bmiHeader.biWidth = picture.width;
  format.bmiHeader.biHeight = -picture.height;  // rows top to bottom
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 24;
  format.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const HDC screen = GetDC(window_);
  const HBITMAP bitmap = CreateDIBSection(screen, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(window_, screen);
  // If the DIB cannot be created, the previous picture stays shown.
  if (!bitmap) return;
  // The bitmap's rows are blue, green, red, each padded to four bytes.
  const size_t stride = (size_t(picture.width) * 3 + 3) & ~size_t(3);
  for (int32_t y = 0; y < picture.height; ++y) {
    const uint8_t* from = picture.Row(y);
    // Each destination row starts a padded stride apart. For example, a 5-pixel row of 15 bytes
    // takes 16.
    uint8_t* to = static_cast<uint8_t*>(bits) + size_t(y) * stride;
    for (int32_t x = 0; x < picture.width; ++x) {
      // The first and third bytes of each pixel trade places, because the source is red-green-blue
      // and the bitmap blue-green-red.
      to[3 * x] = from[3 * x + 2];
      to[3 * x + 1] = from[3 * x + 1];
      to[3 * x + 2] = from[3 * x];
    }
  }
  Shown& shown = ShownBy(window_);
  if (markAt) {
    // Drawing through a memory DC with the new bitmap selected puts the text into the picture
    // itself, so it survives every repaint.
    const HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    const HGDIOBJ oldFont = SelectObject(dc, shown.font);
    SetBkMode(dc, OPAQUE);
    // An opaque white background fills each character cell behind the name.
    SetBkColor(dc, RGB(255, 255, 255));
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    const std::wstring name = Utf16(texts::kMakerName);
    // markAt is given in picture pixels from the picture's top-left corner, not in window
    // coordinates.
    TextOutW(dc, markAt->x, markAt->y, name.c_str(), int(name.size()));
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteDC(dc);
  }
  // The old bitmap is freed only once the new one is ready.
  if (shown.bitmap) DeleteObject(shown.bitmap);
  shown.bitmap = bitmap;
  shown.width = picture.width;
  shown.height = picture.height;
  // The sizes are stored as handle values; WM_NCDESTROY removes them.
  SetPropW(window_, kPictureWidthProperty, HANDLE(INT_PTR(picture.width)));
  SetPropW(window_, kPictureHeightProperty, HANDLE(INT_PTR(picture.height)));
  InvalidateRect(window_, nullptr, TRUE);
}

}  // namespace ambrell::win32
