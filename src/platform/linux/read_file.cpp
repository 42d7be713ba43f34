#include "platform/read_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/os_error_text.hpp"

namespace verdanta::platform {

namespace {

// Closes the descriptor whichever way the reading ends.
struct OpenFile {
  int fd;
  ~OpenFile() { ::close(fd); }
};

}  // namespace

Result<std::optional<std::string>> read_file(const std::filesystem::path& file, std::size_t limit) {
  // Without O_NONBLOCK opening a pipe waits for a writer that may never come.
  const OpenFile opened{::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
  if (opened.fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) {
      return std::optional<std::string>();
    }
    return fail(os_error_text(errno));
  }
  struct stat status {};
  if (::fstat(opened.fd, &status) != 0) {
    return fail(os_error_text(errno));
  }
  // A folder fails as reading it would.
  if (S_ISDIR(status.st_mode)) {
    return fail(os_error_text(EISDIR));
  }
  if (!S_ISREG(status.st_mode)) {
    return fail(kNotARegularFile);
  }
  std::string contents;
  char buffer[65536];
  while (contents.size() <= limit) {
    const ssize_t got = ::read(opened.fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      return fail(os_error_text(errno));
    }
    if (got == 0) {
      return std::optional<std::string>(std::move(contents));
    }
    contents.append(buffer, static_cast<std::size_t>(got));
  }
  return fail(kFileTooLarge);
}

}  // namespace verdanta::platform
