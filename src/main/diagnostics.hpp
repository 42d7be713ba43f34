#pragma once

#include <string>

#include "check/check_result.hpp"
#include "check/tls_failure.hpp"
#include "profiles/policy.hpp"

namespace verdanta {

// The effective policy for administrators: {"policy":"none"},
// {"policy":"managed","origin":…,"name":…,"color":…} (with "signInSites":[…] and
// "refusedSignInSites":[{"entry":…,"reason":…}] when the policy lists sign-in sites) or
// {"policy":"blocked","message":…}.
std::string policy_json(const profiles::Policy& policy);

// A check result as {"origin":…,"name":…,"version":…,"instanceId":…}.
std::string check_result_json(const check::CheckResult& result);

// What failed in TLS, as lines for an administrator after the check's sentence: the reason, the
// TLS library's message, then each certificate of the chain as the server sent it.
std::string tls_failure_text(const check::TlsFailure& failure);

}  // namespace verdanta
