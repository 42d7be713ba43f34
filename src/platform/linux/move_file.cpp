#include "platform/move_file.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>

#include "platform/os_error_text.hpp"

namespace verdanta::platform {

Result<void> move_file(const std::filesystem::path& from, const std::filesystem::path& to,
                       bool replace) {
  if (replace) {
    if (::rename(from.c_str(), to.c_str()) != 0) {
      return fail(os_error_text(errno));
    }
    return {};
  }
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    return {};
  }
  if (errno != EINVAL) {
    return fail(os_error_text(errno));
  }
  // File systems without the no-replace rename still refuse a link onto an existing name.
  if (::link(from.c_str(), to.c_str()) != 0) {
    return fail(os_error_text(errno));
  }
  ::unlink(from.c_str());
  return {};
}

}  // namespace verdanta::platform
