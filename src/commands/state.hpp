#pragma once

#include "commands/context.hpp"
#include "commands/reply.hpp"

namespace verdanta::commands {

// The selection page's snapshot: the profiles the policy lets it see, the policy, and (once per
// process) the start-up values notice, autoOpen and autoManaged.
Reply state(Context& context);

}  // namespace verdanta::commands
