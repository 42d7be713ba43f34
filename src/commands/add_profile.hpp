#pragma once

#include <string_view>

#include "commands/context.hpp"
#include "commands/reply.hpp"

namespace verdanta::commands {

// Saves a server the page has just checked as a new profile; answers with its new id.
Reply add_profile(Context& context, std::string_view origin, std::string_view instance_id,
                  std::string_view name, std::string_view color);

}  // namespace verdanta::commands
