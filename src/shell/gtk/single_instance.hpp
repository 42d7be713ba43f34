#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"

namespace verdanta::shell::gtk {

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
// another process holds it, hands `command_line` over to that process through the socket
// `<folder>/<application_id>.socket` and yields nothing: this process should then end with 0.
Result<std::optional<PrimaryInstance>> claim_single_instance(
    const std::filesystem::path& folder, const std::string& application_id,
    const std::vector<std::string>& command_line);

}  // namespace verdanta::shell::gtk
