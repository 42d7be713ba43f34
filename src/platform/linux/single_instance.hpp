#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "platform/hand_over.hpp"

namespace verdanta::platform {

// The token this process was started with: XDG_ACTIVATION_TOKEN, else DESKTOP_STARTUP_ID.
std::optional<std::string> activation_token_from_environment();

// The first process of a login session: holds the lock for as long as it lives and listens for
// later starts on a Unix socket beside the lock file.
class PrimaryInstance {
 public:
  PrimaryInstance(int lock, int listening) : lock_(lock), listening_(listening) {}
  PrimaryInstance(PrimaryInstance&& other) noexcept;
  PrimaryInstance& operator=(PrimaryInstance&&) = delete;
  ~PrimaryInstance();

  int listening_socket() const { return listening_; }

 private:
  int lock_;
  int listening_;
};

// Takes the single-instance lock `<folder>/<application_id>.lock` (an exclusive flock), or, when
// another process holds it, sends `hand_over` to that process through the socket
// `<folder>/<application_id>.socket` and yields nothing: this process should then end with 0.
// `folder` must exist and be private to the user (see platform::make_private_folder). Any
// length of its path works. The socket is owner-only, and only a peer of the same user is
// handed over to.
Result<std::optional<PrimaryInstance>> claim_single_instance(const std::filesystem::path& folder,
                                                             const std::string& application_id,
                                                             const HandOver& hand_over);

// Whether the peer on a connected Unix socket runs as the same user as this process.
bool peer_is_same_user(int connection);

}  // namespace verdanta::platform
