#include "platform/private_folder.hpp"

#include <windows.h>

#include <system_error>

#include "platform/os_error_text.hpp"
#include "platform/windows/wide_text.hpp"

namespace verdanta::platform {

namespace {

std::string quoted(const std::filesystem::path& folder) {
  return "„" + utf8_from_wide(folder.native()) + "“";
}

}  // namespace

// The application folders lie in the user's profile, whose access list already grants the user
// alone (and the system), and new files inherit it: there is no umask to narrow.
void keep_new_files_private() {}

Result<void> make_private_folder(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) {
    return fail("Der Ordner " + quoted(folder) +
                " konnte nicht angelegt werden: " + os_error_text(error.value()));
  }
  // A junction or symbolic link in its place would lead the program's files elsewhere.
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    return fail("Der Ordner " + quoted(folder) +
                " lässt sich nicht prüfen: " + os_error_text(static_cast<int>(GetLastError())));
  }
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ||
      (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return fail("Der Ordner " + quoted(folder) +
                " lässt sich nicht öffnen: " + os_error_text(ERROR_DIRECTORY));
  }
  return {};
}

}  // namespace verdanta::platform
