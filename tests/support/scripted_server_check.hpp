#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "check/server_check.hpp"

namespace verdanta::window_rules {

// A server check that answers from a script and remembers every address it was asked about.
// An address without a script fails as a switched-off server would.
class ScriptedServerCheck final : public check::ServerCheck {
 public:
  void answer(const std::string& origin, Result<check::CheckResult> result) {
    std::lock_guard guard(lock_);
    answers_.insert_or_assign(origin, std::move(result));
  }
  // Runs while the check "waits for the network", on the calling thread.
  void during_check(std::function<void()> action) { during_check_ = std::move(action); }

  Result<check::CheckResult> run(std::string_view address) const override {
    {
      std::lock_guard guard(lock_);
      asked_.emplace_back(address);
    }
    if (during_check_) {
      during_check_();
    }
    std::lock_guard guard(lock_);
    if (auto it = answers_.find(std::string(address)); it != answers_.end()) {
      return it->second;
    }
    return fail("Der Server ist nicht erreichbar.");
  }

  std::vector<std::string> asked() const {
    std::lock_guard guard(lock_);
    return asked_;
  }

 private:
  mutable std::mutex lock_;
  std::map<std::string, Result<check::CheckResult>> answers_;
  std::function<void()> during_check_;
  mutable std::vector<std::string> asked_;
};

}  // namespace verdanta::window_rules
