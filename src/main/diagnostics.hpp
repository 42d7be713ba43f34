#pragma once

#include <string>

#include "check/check_result.hpp"
#include "profiles/policy.hpp"

namespace verdanta {

// The effective policy for administrators: {"policy":"none"},
// {"policy":"managed","origin":…,"name":…,"color":…} or {"policy":"blocked","message":…}.
std::string policy_json(const profiles::Policy& policy);

// A check result as {"origin":…,"name":…,"version":…,"instanceId":…}.
std::string check_result_json(const check::CheckResult& result);

}  // namespace verdanta
