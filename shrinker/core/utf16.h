#pragma once

#include <string>

namespace ambrell {

// UTF-8 and the UTF-16 of the Windows calls, one into the other (Windows only).
std::wstring Utf16(const std::string& utf8);
std::string Utf8(const std::wstring& utf16);

}  // namespace ambrell
