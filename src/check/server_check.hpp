#pragma once

#include <string_view>

#include "base/result.hpp"
#include "check/check_result.hpp"

namespace verdanta::check {

// Asks the server behind an address who it is. Holds no lock and keeps nothing between calls;
// the failure is one German sentence that callers pass on unchanged.
class ServerCheck {
 public:
  virtual ~ServerCheck() = default;
  virtual Result<CheckResult> run(std::string_view address) const = 0;
};

}  // namespace verdanta::check
