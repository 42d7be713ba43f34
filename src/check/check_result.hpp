#pragma once

#include <string>

namespace verdanta::check {

// Who a server said it is, after its answer was validated and cleaned.
struct CheckResult {
  std::string origin;
  std::string name;
  std::string version;
  std::string instance_id;
  bool operator==(const CheckResult&) const = default;
};

}  // namespace verdanta::check
