#pragma once

#include <QString>

namespace platform {

// The system's text for an errno value, in English whatever the user's locale.
QString SystemErrorText(int errorNumber);

}  // namespace platform
