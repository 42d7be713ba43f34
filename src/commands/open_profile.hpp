#pragma once

#include <string_view>

#include "commands/context.hpp"
#include "commands/reply.hpp"

namespace verdanta::commands {

// Opens a saved profile in its own server window, or brings its open window forward, then asks
// the calling selection window to close. Fails with {"changed": …, "message": …}.
Reply open_profile(Context& context, std::string_view id);

}  // namespace verdanta::commands
