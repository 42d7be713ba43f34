#pragma once

#include <string_view>

#include "commands/context.hpp"
#include "commands/reply.hpp"

namespace verdanta::commands {

// Removes a profile, destroys its window and starts deleting its browser data; answers null
// without waiting for the deletion.
Reply remove_profile(Context& context, std::string_view id);

}  // namespace verdanta::commands
