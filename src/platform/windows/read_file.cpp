/*
 * Reads a whole disk file in chunks up to a limit, keeping a missing file (an empty optional)
 * apart from a failure (an error text).
 */
#include "platform/read_file.hpp"

#include <windows.h>

#include "platform/os_error_text.hpp"

namespace verdanta::platform {

namespace {

// Closes the handle whichever way the reading ends.
struct OpenFile {
  HANDLE handle;
  ~OpenFile() { CloseHandle(handle); }
};

}  // namespace

Result<std::optional<std::string>> read_file(const std::filesystem::path& file, std::size_t limit) {
  // While this handle is open, others may read, rename or delete the file but not open it for
  // writing.
  HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
      return std::optional<std::string>();
    }
    return fail(os_error_text(static_cast<int>(error)));
  }
  const OpenFile opened{handle};
  // Pipes and devices answer to a file's name too.
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    return fail(kNotARegularFile);
  }
  std::string contents;
  char buffer[65536];
  // A file of exactly `limit` bytes still gets the round that finds its end: with a limit of 10,
  // 10 bytes pass and 11 leave the loop.
  while (contents.size() <= limit) {
    DWORD got = 0;
    if (!ReadFile(handle, buffer, sizeof buffer, &got, nullptr)) {
      return fail(os_error_text(static_cast<int>(GetLastError())));
    }
    if (got == 0) {
      return std::optional<std::string>(std::move(contents));
    }
    contents.append(buffer, got);
  }
  return fail(kFileTooLarge);
}

}  // namespace verdanta::platform
