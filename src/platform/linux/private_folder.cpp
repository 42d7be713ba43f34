#include "platform/private_folder.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/os_error_text.hpp"

namespace verdanta::platform {

namespace {

std::string quoted(const std::filesystem::path& folder) {
  return "„" + folder.string() + "“";
}

}  // namespace

void keep_new_files_private() {
  ::umask(077);
}

Result<void> make_private_folder(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) {
    return fail("Der Ordner " + quoted(folder) +
                " konnte nicht angelegt werden: " + os_error_text(error.value()));
  }
  // Opened without following a link, so that the checks and the change of mode below apply to
  // the folder itself and never to whatever a link points at.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    return fail("Der Ordner " + quoted(folder) +
                " lässt sich nicht öffnen: " + os_error_text(errno));
  }
  struct stat info {};
  Result<void> outcome;
  if (::fstat(fd, &info) != 0) {
    outcome =
        fail("Der Ordner " + quoted(folder) + " lässt sich nicht prüfen: " + os_error_text(errno));
  } else if (info.st_uid != ::geteuid()) {
    outcome = fail("Der Ordner " + quoted(folder) + " gehört einem anderen Benutzer.");
  } else if ((info.st_mode & 07777) != S_IRWXU && ::fchmod(fd, S_IRWXU) != 0) {
    outcome = fail("Der Ordner " + quoted(folder) +
                   " lässt sich nicht vor anderen Benutzern schützen: " + os_error_text(errno));
  }
  ::close(fd);
  return outcome;
}

}  // namespace verdanta::platform
