#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace ambrell {

// Reads a whole text as a signed 32-bit integer: leading blanks, at most one sign, then
// decimal digits within the 32-bit range, or a hexadecimal number introduced by "$", "x",
// "X", "0x" or "0X" with at most 8 significant digits, taken as a 32-bit pattern.
// Nothing may follow. Any other text gives nothing.
std::optional<int32_t> ParseInt32(std::string_view text);

}  // namespace ambrell
