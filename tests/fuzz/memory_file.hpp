#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace verdanta::fuzz {

// An anonymous file in memory holding the input, for readers that take a path. No folder is
// written, so a run can go on for hours.
class MemoryFile {
 public:
  explicit MemoryFile(std::string_view contents) : fd_(::memfd_create("fuzz-input", MFD_CLOEXEC)) {
    if (fd_ < 0 || !write_all(contents)) {
      std::perror("memory file");
      std::abort();
    }
  }
  ~MemoryFile() { ::close(fd_); }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  std::filesystem::path path() const { return "/proc/self/fd/" + std::to_string(fd_); }

 private:
  bool write_all(std::string_view contents) {
    while (!contents.empty()) {
      const ssize_t written = ::write(fd_, contents.data(), contents.size());
      if (written <= 0) {
        return false;
      }
      contents.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
  }

  int fd_;
};

}  // namespace verdanta::fuzz
