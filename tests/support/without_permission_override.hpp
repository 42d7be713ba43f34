#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace verdanta::testing {

// Runs `body` in a child process that cannot pass over file permissions, and returns the text
// it produced. Root otherwise reads, searches and moves whatever it likes, so this is how a
// test meets a file or folder that cannot be read or moved. The child drops the two
// capabilities that override permissions (a process without them loses nothing).
inline std::string run_without_permission_override(const std::function<std::string()>& body) {
  int channel[2];
  if (::pipe(channel) != 0) {
    throw std::runtime_error("pipe failed");
  }
  const pid_t child = ::fork();
  if (child < 0) {
    throw std::runtime_error("fork failed");
  }
  if (child == 0) {
    ::close(channel[0]);
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    std::string report;
    if (::syscall(SYS_capget, &header, data) != 0) {
      report = "capget failed";
    } else {
      data[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
      report = ::syscall(SYS_capset, &header, data) == 0 ? body() : "capset failed";
    }
    const char* next = report.data();
    for (std::size_t left = report.size(); left > 0;) {
      const ssize_t written = ::write(channel[1], next, left);
      if (written <= 0) {
        break;
      }
      next += written;
      left -= static_cast<std::size_t>(written);
    }
    ::_exit(0);
  }
  ::close(channel[1]);
  std::string report;
  char buffer[4096];
  for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;) {
    report.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return report;
}

}  // namespace verdanta::testing
