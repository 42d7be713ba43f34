/*
 * Turns a Windows error code into UTF-8 text, with a fixed German phrase when FormatMessageW
 * yields no message.
 */
#include "platform/os_error_text.hpp"

#include <windows.h>

#include "platform/windows/wide_text.hpp"

namespace verdanta::platform {

std::string os_error_text(int code) {
  wchar_t* buffer = nullptr;
  // Language 0 picks the user's language, falling back the way the system does.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text = length == 0 ? "Unbekannter Fehler" : utf8_from_wide({buffer, length});
  LocalFree(buffer);
  // System messages usually end in a line break, which would separate the text from the code
  // appended below.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
    text.pop_back();
  }
  return text + " (os error " + std::to_string(code) + ")";
}

}  // namespace verdanta::platform
