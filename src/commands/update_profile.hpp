#pragma once

#include <string_view>

#include "commands/context.hpp"
#include "commands/reply.hpp"

namespace verdanta::commands {

// Renames and recolours a profile and restyles its open window; answers null.
Reply update_profile(Context& context, std::string_view id, std::string_view name,
                     std::string_view color);

}  // namespace verdanta::commands
