/*
 * Gives errno text from the C locale, so it reads the same whatever locale the user has.
 */
#include "system_error.h"

#include <locale.h>
#include <string.h>

namespace platform {

QString SystemErrorText(int errorNumber) {
  static const locale_t english = ::newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
  return QString::fromUtf8(::strerror_l(errorNumber, english));
}

}  // namespace platform
