#pragma once

#include <string_view>

#include "commands/context.hpp"
#include "commands/reply.hpp"

namespace verdanta::commands {

// Binds a profile to the installation that now answers at its origin, under a new id, so that
// its window starts with fresh browser data; answers with the new id.
Reply trust_server(Context& context, std::string_view id, std::string_view instance_id);

}  // namespace verdanta::commands
