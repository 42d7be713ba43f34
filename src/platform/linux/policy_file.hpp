#pragma once

#include <filesystem>
#include <string_view>

#include "base/result.hpp"
#include "platform/policy_source.hpp"

namespace verdanta::platform {

// Where the administrator puts the machine policy. Fixed on purpose: a user must not be able
// to point the program at a policy of their own.
inline constexpr std::string_view kMachinePolicyFile = "/etc/verdanta/policy.json";

// Reads the policy file at `file`. A missing file gives no values. Fails with a detail text
// (the system's error text, or a German sentence) when the file cannot be read, is not a JSON
// object, or its `ServerUrl` is not text.
Result<PolicyValues> read_policy_values(const std::filesystem::path& file);

}  // namespace verdanta::platform
