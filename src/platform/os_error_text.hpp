#pragma once

#include <string>

namespace verdanta::platform {

// The system's message for an error code in the user's language, then " (os error N)".
std::string os_error_text(int code);

}  // namespace verdanta::platform
