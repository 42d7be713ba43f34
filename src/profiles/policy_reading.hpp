#pragma once

#include "base/result.hpp"
#include "platform/policy_source.hpp"
#include "profiles/policy.hpp"

namespace verdanta::profiles {

// The policy from the administrator's raw values, or from the detail of why they could not be
// read. Never fails: every problem is a faulty policy, and no `ServerUrl` means no policy.
Policy policy_from_values(const Result<platform::PolicyValues>& values);

// Reads the administrator's policy where this system keeps it, once at start-up. Never fails.
Policy read_machine_policy();

}  // namespace verdanta::profiles
