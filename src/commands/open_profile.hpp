#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "commands/context.hpp"
#include "commands/reply.hpp"

namespace verdanta::commands {

// Opens a saved profile in its own server window, or brings its open window forward, then asks
// the calling selection window to close. Fails with {"changed": …, "message": …}.
Reply open_profile(Context& context, std::string_view id);

// The same for a caller that is no page: opens the window at `address`, an address of the
// profile's own server, or brings the open window forward and loads `address` in it; nullopt
// keeps the start page, or the page shown. Closes no window.
Reply open_profile_window(Context& context, std::string_view id,
                          const std::optional<std::string>& address);

}  // namespace verdanta::commands
