#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "forwarding_shell.hpp"

namespace verdanta::behaviour {

// Stands between the window rules and a real shell: every operation goes on to that shell, which
// hands it to its own UI thread, but what the rules give to the default application is only
// written down, so that no test starts a browser or mail program of the machine.
class HandOutRecorder final : public shell::ForwardingShell {
 public:
  explicit HandOutRecorder(shell::Shell& shell) : ForwardingShell(shell) {}

  Result<void> open_in_default_application(const std::string& address) override {
    const std::lock_guard guard(lock_);
    handed_out_.push_back(address);
    return {};
  }

  std::vector<std::string> handed_out() {
    const std::lock_guard guard(lock_);
    return handed_out_;
  }

 private:
  std::mutex lock_;
  std::vector<std::string> handed_out_;
};

}  // namespace verdanta::behaviour
