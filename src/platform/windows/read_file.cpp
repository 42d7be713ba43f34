/*
 * Loads a whole file through one Win32 handle and keeps three outcomes apart: contents, an empty
 * optional for a missing file or folder, and a failure with the system's text.
 */
#include "platform/read_file.hpp"

#include <windows.h>

#include "platform/os_error_text.hpp"

namespace verdanta::platform {

Result<std::optional<std::string>> read_file(const std::filesystem::path& file) {
  // Others may read, rename or delete the file meanwhile, but not open it for writing.
  HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
      return std::optional<std::string>();
    }
    return fail(os_error_text(static_cast<int>(error)));
  }
  std::string contents;
  char buffer[65536];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(handle, buffer, sizeof buffer, &got, nullptr)) {
      // Taken before CloseHandle, which may change it.
      const DWORD error = GetLastError();
      CloseHandle(handle);
      return fail(os_error_text(static_cast<int>(error)));
    }
    // A successful read of zero bytes marks the end.
    if (got == 0) {
      break;
    }
    contents.append(buffer, got);
  }
  CloseHandle(handle);
  return std::optional<std::string>(std::move(contents));
}

}  // namespace verdanta::platform
