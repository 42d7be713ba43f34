#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "base/result.hpp"

namespace verdanta::profiles {

struct NoPolicy {
  bool operator==(const NoPolicy&) const = default;
};

// The administrator's server: the origin in normal form, and name and colour when given.
struct PrescribedServer {
  std::string origin;
  std::optional<std::string> name;
  std::optional<std::string> color;
  bool operator==(const PrescribedServer&) const = default;
};

// A policy that could not be read or used; `message` is the complete blocked sentence.
struct FaultyPolicy {
  std::string message;
  bool operator==(const FaultyPolicy&) const = default;
};

using Policy = std::variant<NoPolicy, PrescribedServer, FaultyPolicy>;

// Whether the policy admits a server's origin; fails with the sentence for the user.
Result<void> origin_test(const Policy& policy, std::string_view origin);

}  // namespace verdanta::profiles
