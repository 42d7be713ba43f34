#pragma once

#include "base/result.hpp"
#include "commands/context.hpp"
#include "profiles/policy.hpp"

namespace verdanta::commands {

// Checking an address and adding, changing or removing a profile by hand is only open without a
// policy: a prescribed server refuses with its own sentence, a faulty policy with its message.
Result<void> manual_editing_allowed(const profiles::Policy& policy);

// The first two refusals of those commands, in their order: the caller check, then the policy.
// Waits for the UI thread (the caller check): call it with no lock held.
Result<void> check_manual_edit(Context& context);

}  // namespace verdanta::commands
