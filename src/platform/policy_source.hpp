#pragma once

#include <optional>
#include <string>

#include "base/result.hpp"

namespace verdanta::platform {

// The administrator's raw values, as text; a value that is not there is absent.
struct PolicyValues {
  std::optional<std::string> server_url;
  std::optional<std::string> profile_name;
  std::optional<std::string> color;
  // SignInSites, one address per line; when the value is there but not text, the detail of why
  // is in `sign_in_sites_error` instead. Neither ever fails the rest.
  std::optional<std::string> sign_in_sites = std::nullopt;
  std::optional<std::string> sign_in_sites_error = std::nullopt;
  bool operator==(const PolicyValues&) const = default;
};

// Reads the administrator's values from where this system keeps machine policies. Nothing there
// gives no values; a source that cannot be read, or a `ServerUrl` that is not text, fails with a
// detail text (the system's error text, or a German sentence).
Result<PolicyValues> read_machine_policy_values();

}  // namespace verdanta::platform
