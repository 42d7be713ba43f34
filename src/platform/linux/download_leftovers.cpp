/*
 * Scans one folder, without its subfolders, and unlinks the entries that pass two tests: first the
 * name alone, then the file's type, owner and age. The tests and the removal share one folder
 * descriptor, so they stay in the same folder even if its path is renamed meanwhile.
 */
#include "platform/linux/download_leftovers.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace verdanta::platform {

namespace {

// The template with its XXXXXX as mkstemp fills it in: letters and digits.
bool is_download_part_name(std::string_view name) {
  // Cutting the six X leaves `.verdanta-download-`; the length test below makes sure that exactly
  // six characters follow it.
  constexpr auto kPrefix = kDownloadPartTemplate.substr(0, kDownloadPartTemplate.size() - 6);
  if (name.size() != kDownloadPartTemplate.size() || !name.starts_with(kPrefix)) {
    return false;
  }
  return std::ranges::all_of(name.substr(kPrefix.size()), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  });
}

bool is_leftover(int folder_fd, const char* name, std::chrono::system_clock::time_point now) {
  // Describes a link itself and not its target, so that S_ISREG below turns links away.
  struct stat status {};
  if (::fstatat(folder_fd, name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
    return false;
  }
  const auto changed =
      std::chrono::system_clock::time_point(std::chrono::seconds(status.st_mtim.tv_sec) +
                                            std::chrono::nanoseconds(status.st_mtim.tv_nsec));
  // The limit is inclusive: with `now` at 12:00 a file changed at 11:00 goes, one changed at 11:01
  // stays.
  return S_ISREG(status.st_mode) && status.st_uid == ::geteuid() &&
         changed <= now - kDownloadLeftoverAge;
}

}  // namespace

std::size_t remove_download_leftovers(const std::filesystem::path& folder,
                                      std::chrono::system_clock::time_point now) {
  const int folder_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_fd < 0) {
    return 0;
  }
  // On success the stream owns the descriptor and closedir closes it; on failure it is still ours
  // to close.
  DIR* entries = ::fdopendir(folder_fd);
  if (entries == nullptr) {
    ::close(folder_fd);
    return 0;
  }
  std::size_t removed = 0;
  while (const dirent* entry = ::readdir(entries)) {
    // Removing a name never follows a link; the check before only keeps other things out.
    if (is_download_part_name(entry->d_name) && is_leftover(folder_fd, entry->d_name, now) &&
        ::unlinkat(folder_fd, entry->d_name, 0) == 0) {
      ++removed;
    }
  }
  ::closedir(entries);
  return removed;
}

}  // namespace verdanta::platform
