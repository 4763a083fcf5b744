
/*
 * Converts between UTF-8 and UTF-16 through the Win32 calls, in two passes each: a first call with
 * no buffer returns the length, and a second fills a string of exactly that length.
 */
#include <windows.h>

#include "utf16.h"

namespace ambrell {

std::wstring Utf16(const std::string& utf8) {
  // Empty input returns at once, because these calls treat a length of 0 as failure.
  if (utf8.empty()) return {};
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
  std::wstring wide(size_t(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), wide.data(), length);
  return wide;
}

std::string Utf8(const std::wstring& utf16) {
  if (utf16.empty()) return {};
  const int length = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), int(utf16.size()), nullptr, 0, nullptr, nullptr);
  std::string text(size_t(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), int(utf16.size()), text.data(), length, nullptr, nullptr);
  return text;
}

}  // namespace ambrell
