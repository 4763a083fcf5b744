/*
 * Turns text into a signed 32-bit integer: ParseInt32 strips leading spaces and one sign,
 * StartsHexadecimal picks the base by prefix, and ParseHexadecimal or ParseDecimal read the rest,
 * refusing any value out of range before it can overflow.
 */
#include "integer_text.h"

namespace ambrell {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Removes the first matching prefix from digits in place, so the caller goes on with only the
// digits.
bool StartsHexadecimal(std::string_view& digits) {
  for (std::string_view prefix : {"0x", "0X", "$", "x", "X"}) {
    if (digits.starts_with(prefix)) {
      digits.remove_prefix(prefix.size());
      return true;
    }
  }
  return false;
}

std::optional<uint32_t> ParseHexadecimal(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  uint64_t value = 0;
  for (const char c : digits) {
    const int digit = HexDigit(c);
    if (digit < 0) return std::nullopt;
    value = value * 16 + uint64_t(digit);
    // Leading zeros never trip this: "00000000FF" passes, while "100000000" reaches 4294967296 and
    // is refused.
    if (value > UINT32_MAX) return std::nullopt;
  }
  return static_cast<uint32_t>(value);
}

// The magnitude of a decimal number, as long as it can still fit a signed 32-bit value.
std::optional<uint64_t> ParseDecimal(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  uint64_t value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + uint64_t(c - '0');
    // One above INT32_MAX is kept so that "-2147483648" can be read; the caller refuses it when
    // positive.
    if (value > uint64_t(INT32_MAX) + 1) return std::nullopt;
  }
  return value;
}

}  // namespace

std::optional<int32_t> ParseInt32(std::string_view text) {
  while (text.starts_with(' ')) text.remove_prefix(1);
  bool negative = false;
  if (text.starts_with('+') || text.starts_with('-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (StartsHexadecimal(text)) {
    const std::optional<uint32_t> pattern = ParseHexadecimal(text);
    if (!pattern) return std::nullopt;
    // Negation wraps in unsigned arithmetic: "-$1" becomes 0xFFFFFFFF, which is -1, as "$FFFFFFFF"
    // is.
    return static_cast<int32_t>(negative ? 0u - *pattern : *pattern);
  }
  const std::optional<uint64_t> magnitude = ParseDecimal(text);
  if (!magnitude) return std::nullopt;
  if (negative) return static_cast<int32_t>(-static_cast<int64_t>(*magnitude));
  if (*magnitude > uint64_t(INT32_MAX)) return std::nullopt;
  return static_cast<int32_t>(*magnitude);
}

}  // namespace ambrell
