/*
 * Lets one process per folder and application id hold a file lock, and has a later start send its
 * command line to the holder over a Unix socket. claim_single_instance builds the socket address,
 * then tries the lock: the winner goes on to listen_at, the loser to hand_over. The lock alone
 * decides who is first, since a socket file can outlive its process. The resulting PrimaryInstance
 * owns both descriptors and closes them when destroyed.
 */
#include "shell/gtk/single_instance.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>
#include <thread>
#include <utility>

namespace verdanta::shell::gtk {
namespace {

std::string os_text(int error) {
  return std::system_category().message(error) + " (os error " + std::to_string(error) + ")";
}

Result<sockaddr_un> socket_address(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string text = path.string();
  // The terminating zero must fit too: with the 108 bytes Linux gives sun_path, 107 is the longest
  // path accepted.
  if (text.size() >= sizeof address.sun_path) {
    return fail("Der Pfad des Sockets ist zu lang: " + text);
  }
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return address;
}

Result<int> listen_at(const sockaddr_un& address) {
  int listening = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (listening < 0) {
    return fail(os_text(errno));
  }
  // Whoever held the lock before us is gone; its socket file is stale.
  unlink(address.sun_path);
  if (bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      listen(listening, 8) != 0) {
    const int error = errno;
    close(listening);
    return fail(os_text(error));
  }
  return listening;
}

// The first process may hold the lock but not listen yet; a second start waits a little.
Result<void> hand_over(const sockaddr_un& address, const std::vector<std::string>& command_line) {
  int error = 0;
  // Each attempt takes a fresh socket and a failed one waits 100 ms, so 50 of them give up after
  // about five seconds with the last connect error.
  for (int attempt = 0; attempt < 50; ++attempt) {
    int connection = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (connection < 0) {
      return fail(os_text(errno));
    }
    if (connect(connection, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
      std::string message;
      for (const auto& argument : command_line) {
        message += argument;
        // A zero byte ends each argument, so "a" and "b c" stay two arguments despite the space.
        message.push_back('\0');
      }
      // The first process ignores what it is sent, so a short write changes nothing.
      if (send(connection, message.data(), message.size(), MSG_NOSIGNAL) < 0) {
        error = errno;
      }
      close(connection);
      return {};
    }
    error = errno;
    close(connection);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return fail(os_text(error));
}

}  // namespace

// The source keeps -1 twice, so its destructor closes nothing and the lock stays held.
PrimaryInstance::PrimaryInstance(PrimaryInstance&& other) noexcept
    : lock_(std::exchange(other.lock_, -1)), listening_(std::exchange(other.listening_, -1)) {}

PrimaryInstance::~PrimaryInstance() {
  // The socket closes before the lock is released, so the next holder never overlaps with this
  // listener.
  if (listening_ >= 0) {
    close(listening_);
  }
  if (lock_ >= 0) {
    close(lock_);
  }
}

Result<std::optional<PrimaryInstance>> claim_single_instance(
    const std::filesystem::path& folder, const std::string& application_id,
    const std::vector<std::string>& command_line) {
  std::error_code created;
  std::filesystem::create_directories(folder, created);
  const auto lock_path = folder / (application_id + ".lock");
  auto address = socket_address(folder / (application_id + ".socket"));
  if (!address) {
    return fail(address.error());
  }
  // O_CLOEXEC matters for the lock: a program started from here would otherwise inherit the
  // descriptor and keep the flock after this process ends.
  int lock = open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock < 0) {
    return fail(os_text(errno));
  }
  if (flock(lock, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    close(lock);
    if (error != EWOULDBLOCK) {
      return fail(os_text(error));
    }
    auto handed = hand_over(*address, command_line);
    if (!handed) {
      return fail(handed.error());
    }
    return std::optional<PrimaryInstance>();
  }
  auto listening = listen_at(*address);
  if (!listening) {
    close(lock);
    return fail(listening.error());
  }
  return std::optional<PrimaryInstance>(PrimaryInstance(lock, *listening));
}

}  // namespace verdanta::shell::gtk
