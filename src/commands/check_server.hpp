#pragma once

#include <string_view>

#include "commands/context.hpp"
#include "commands/reply.hpp"

namespace verdanta::commands {

// Checks a typed address and answers who the server is ({origin, name, version, instanceId}),
// unless a profile already has that server. Stores nothing.
Reply check_server(Context& context, std::string_view address);

}  // namespace verdanta::commands
