#include "platform/os_error_text.hpp"

#include <string.h>

namespace verdanta::platform {

namespace {

// strerror_r comes in two shapes: the GNU one returns the text, the XSI one fills the buffer.
[[maybe_unused]] const char* message_of(const char* returned, const char*) {
  return returned;
}
[[maybe_unused]] const char* message_of(int, const char* buffer) {
  return buffer;
}

}  // namespace

std::string os_error_text(int code) {
  char buffer[256] = {};
  // strerror_r follows LC_MESSAGES, so the text is in the user's language once the program
  // has called setlocale.
  std::string text = message_of(strerror_r(code, buffer, sizeof buffer), buffer);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
    text.pop_back();
  }
  return text + " (os error " + std::to_string(code) + ")";
}

}  // namespace verdanta::platform
