#include "platform/replace_file.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/os_error_text.hpp"

namespace verdanta::platform {

namespace {

Result<void> write_all(int fd, std::string_view contents) {
  while (!contents.empty()) {
    const ssize_t written = ::write(fd, contents.data(), contents.size());
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return fail(os_error_text(errno));
    }
    contents.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

Result<void> write_durably(const std::filesystem::path& file, std::string_view contents) {
  // Owner-only whatever the umask; a file left by an earlier, more open version is tightened.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    return fail(os_error_text(errno));
  }
  if (::fchmod(fd, 0600) != 0) {
    const int error = errno;
    ::close(fd);
    return fail(os_error_text(error));
  }
  Result<void> written = write_all(fd, contents);
  // The data must be on disk before the rename: otherwise a power cut can leave the target
  // renamed but empty.
  if (written && ::fsync(fd) != 0) {
    written = fail(os_error_text(errno));
  }
  if (::close(fd) != 0 && written) {
    written = fail(os_error_text(errno));
  }
  return written;
}

// Makes the rename itself durable. Some file systems refuse fsync on folders; the new file is
// in place either way, so a failure here is ignored.
void sync_folder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

}  // namespace

Result<void> replace_file(const std::filesystem::path& temporary,
                          const std::filesystem::path& target, std::string_view contents) {
  if (Result<void> written = write_durably(temporary, contents); !written) {
    return written;
  }
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    return fail(os_error_text(errno));
  }
  sync_folder(target.parent_path());
  return {};
}

}  // namespace verdanta::platform
