/*
 * Reads a file through one descriptor in chunks of up to 64 KiB until read reports the end, so the
 * size is never asked for beforehand.
 */
#include "platform/read_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/os_error_text.hpp"

namespace verdanta::platform {

Result<std::optional<std::string>> read_file(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) {
      return std::optional<std::string>();
    }
    return fail(os_error_text(errno));
  }
  std::string contents;
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      // close may overwrite errno, so the code is kept before the descriptor is given back.
      const int error = errno;
      ::close(fd);
      return fail(os_error_text(error));
    }
    if (got == 0) {
      break;
    }
    contents.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return std::optional<std::string>(std::move(contents));
}

}  // namespace verdanta::platform
