#pragma once

#include "commands/context.hpp"
#include "commands/reply.hpp"

namespace verdanta::commands {

// Makes sure the administrator's server has a profile, named and coloured as the policy says;
// answers with that profile's id. Checks the server only when the profile has to be created.
Reply ensure_managed(Context& context);

}  // namespace verdanta::commands
