/*
 * Builds the UTF-8 arguments from the process's own UTF-16 command line, ignoring argv.
 */
#include "platform/program_arguments.hpp"

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include "platform/windows/wide_text.hpp"

namespace verdanta::platform {

std::vector<std::string> program_arguments(int, char**) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  // Starts at 1 to skip the program name; a failed split gives an empty list.
  for (int i = 1; wide != nullptr && i < count; ++i) {
    arguments.push_back(utf8_from_wide(wide[i]));
  }
  LocalFree(wide);
  return arguments;
}

}  // namespace verdanta::platform
