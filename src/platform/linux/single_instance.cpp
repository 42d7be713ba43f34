/*
 * Lets one process per folder and application id hold an exclusive flock, while a later start
 * passes its hand-over data to the holder through a Unix socket. The claim opens the folder,
 * prepares the socket address, then tries the lock without waiting. The winner replaces the socket
 * file and listens; a loser connects, checks the peer's user and sends. The lock has to come
 * first, because only its holder may remove and rebind the socket file.
 */
#include "platform/linux/single_instance.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>
#include <utility>

namespace verdanta::platform {
namespace {

std::string os_text(int error) {
  return std::system_category().message(error) + " (os error " + std::to_string(error) + ")";
}

// The folder, held open for as long as its socket is addressed through it.
class Folder {
 public:
  explicit Folder(const std::filesystem::path& path)
      : fd_(::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)) {}
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  ~Folder() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  int fd() const { return fd_; }

 private:
  int fd_;
};

// A Unix socket's address holds little more than a hundred bytes. A longer path is reached
// through the folder's open descriptor under /proc/self/fd, which is short whatever the path
// and leads to the same private folder.
Result<sockaddr_un> socket_address(const std::filesystem::path& folder, const Folder& open_folder,
                                   const std::string& name) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string path = (folder / name).string();
  // The terminating zero must fit too: with a 108-byte sun_path, 107 characters go in directly and
  // 108 take the detour. Descriptor 5 and "app.socket" give "/proc/self/fd/5/app.socket", 26
  // characters.
  if (path.size() >= sizeof address.sun_path) {
    path = "/proc/self/fd/" + std::to_string(open_folder.fd()) + "/" + name;
  }
  if (path.size() >= sizeof address.sun_path) {
    return fail("Der Name des Sockets ist zu lang: " + name);
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return address;
}

Result<int> listen_at(const sockaddr_un& address, const Folder& folder, const std::string& name) {
  int listening = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (listening < 0) {
    return fail(os_text(errno));
  }
  // Whoever held the lock before us is gone; its socket file is stale.
  unlinkat(folder.fd(), name.c_str(), 0);
  // bind fails while the name exists, hence the unlink before it. The mode is narrowed before
  // listen, so no connection is accepted under wider permissions.
  if (bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      fchmodat(folder.fd(), name.c_str(), 0600, 0) != 0 || listen(listening, 8) != 0) {
    // close may overwrite errno, so it is saved first.
    const int error = errno;
    close(listening);
    return fail(os_text(error));
  }
  return listening;
}

Result<void> send_all(int connection, std::string_view message) {
  while (!message.empty()) {
    // MSG_NOSIGNAL turns a vanished reader into an error instead of a fatal SIGPIPE. A send may be
    // partial: 200 of 300 bytes taken leaves 100 for the next round.
    const ssize_t sent = send(connection, message.data(), message.size(), MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EINTR) {
        continue;
      }
      return fail(os_text(errno));
    }
    message.remove_prefix(static_cast<std::size_t>(sent));
  }
  return {};
}

// The first process may hold the lock but not listen yet; a second start waits a little.
Result<void> hand_over_to_first(const sockaddr_un& address, const HandOver& hand_over) {
  int error = 0;
  // Fifty tries with 100 ms pauses wait about five seconds, each on a fresh socket; the last
  // connect error is reported. After a connect there is no retry, even if the peer check or the
  // send fails.
  for (int attempt = 0; attempt < 50; ++attempt) {
    int connection = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (connection < 0) {
      return fail(os_text(errno));
    }
    if (connect(connection, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
      Result<void> sent =
          peer_is_same_user(connection)
              ? send_all(connection, encode_hand_over(hand_over))
              : fail("Der laufende Prozess am Socket gehört einem anderen Benutzer.");
      close(connection);
      return sent;
    }
    error = errno;
    close(connection);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return fail(os_text(error));
}

}  // namespace

std::optional<std::string> activation_token_from_environment() {
  for (const char* name : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"}) {
    // A variable set to an empty string counts as unset.
    if (const char* token = std::getenv(name); token != nullptr && *token != '\0') {
      return std::string(token);
    }
  }
  return std::nullopt;
}

bool peer_is_same_user(int connection) {
  ucred peer{};
  socklen_t size = sizeof peer;
  // The kernel supplies these credentials, and a failed query counts as a different user.
  return getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
         peer.uid == geteuid();
}

// The -1 left in the source keeps its destructor from closing the descriptors and so dropping the
// lock.
PrimaryInstance::PrimaryInstance(PrimaryInstance&& other) noexcept
    : lock_(std::exchange(other.lock_, -1)), listening_(std::exchange(other.listening_, -1)) {}

PrimaryInstance::~PrimaryInstance() {
  // The listener closes before the lock, and the socket file stays for the next holder to unlink.
  if (listening_ >= 0) {
    close(listening_);
  }
  if (lock_ >= 0) {
    close(lock_);
  }
}

Result<std::optional<PrimaryInstance>> claim_single_instance(const std::filesystem::path& folder,
                                                             const std::string& application_id,
                                                             const HandOver& hand_over) {
  // Has to outlive each use of the address, which may name this descriptor by number.
  const Folder open_folder(folder);
  if (open_folder.fd() < 0) {
    return fail(os_text(errno));
  }
  const std::string socket_name = application_id + ".socket";
  auto address = socket_address(folder, open_folder, socket_name);
  if (!address) {
    return fail(address.error());
  }
  int lock = openat(open_folder.fd(), (application_id + ".lock").c_str(),
                    O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (lock < 0) {
    return fail(os_text(errno));
  }
  if (flock(lock, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    close(lock);
    // Only EWOULDBLOCK means that the lock is held elsewhere; other errors end the claim without
    // contacting anyone.
    if (error != EWOULDBLOCK) {
      return fail(os_text(error));
    }
    auto handed = hand_over_to_first(*address, hand_over);
    if (!handed) {
      return fail(handed.error());
    }
    return std::optional<PrimaryInstance>();
  }
  auto listening = listen_at(*address, open_folder, socket_name);
  if (!listening) {
    close(lock);
    return fail(listening.error());
  }
  return std::optional<PrimaryInstance>(PrimaryInstance(lock, *listening));
}

}  // namespace verdanta::platform
