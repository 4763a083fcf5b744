#pragma once

#include <windows.h>

#include "controls.h"

namespace ambrell::win32 {

// The preview: a child window that paints its picture centred, at its own size, never
// stretched; what does not fit is cut off. The maker's mark is drawn with GDI in the
// window's font, each character cell filled white. The window carries the picture's size
// as two properties (control_ids.h), for tools that inspect it.
class Image : public form::TImage {
 public:
  // Registers the window class; once, before the first Create.
  static void Register(HINSTANCE instance);
  static HWND Create(HWND parent, int id, HFONT font);

  explicit Image(HWND window) : window_(window) {}
  PictureSize Size() const override;
  void Show(const Bitmap24& picture, std::optional<form::Point> markAt) override;

 private:
  HWND window_;
};

}  // namespace ambrell::win32
