/*
 * Replaces a file in two steps: the new contents are written and flushed to a temporary file,
 * which is then moved over the target. If the first step fails, the target is untouched; a
 * temporary file left behind is overwritten by the next call.
 */
#include "platform/replace_file.hpp"

#include <windows.h>

#include <algorithm>

#include "platform/os_error_text.hpp"

namespace verdanta::platform {

namespace {

// Call directly after the failed function, since later API calls may change the thread's error
// code.
Result<void> last_error() {
  return fail(os_error_text(static_cast<int>(GetLastError())));
}

Result<void> write_all(HANDLE handle, std::string_view contents) {
  while (!contents.empty()) {
    // WriteFile counts in 32 bits, so a round takes at most 1 GiB: 2.5 GiB needs at least three.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(contents.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(handle, contents.data(), chunk, &written, nullptr)) {
      return last_error();
    }
    contents.remove_prefix(written);
  }
  return {};
}

Result<void> write_durably(const std::filesystem::path& file, std::string_view contents) {
  HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return last_error();
  }
  Result<void> written = write_all(handle, contents);
  // The data must be on disk before the move: otherwise a power cut can leave the target
  // replaced but empty.
  if (written && !FlushFileBuffers(handle)) {
    written = last_error();
  }
  // The handle is closed on every path, but an earlier error takes precedence over one from
  // closing.
  if (!CloseHandle(handle) && written) {
    written = last_error();
  }
  return written;
}

}  // namespace

Result<void> replace_file(const std::filesystem::path& temporary,
                          const std::filesystem::path& target, std::string_view contents) {
  if (Result<void> written = write_durably(temporary, contents); !written) {
    return written;
  }
  if (!MoveFileExW(temporary.c_str(), target.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return last_error();
  }
  return {};
}

}  // namespace verdanta::platform
