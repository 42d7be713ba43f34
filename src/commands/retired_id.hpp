#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "commands/context.hpp"
#include "commands/reply.hpp"

namespace verdanta::commands {

// Ends a change that took `id` out of the profiles file, with the outcome of its save. The window
// goes either way: no profile owns it any more, and one left open would stand beside whatever
// `state` lists now. The browser data goes only once the save has recorded the id in
// `pending_delete`; after a failed save it stays, and the reply is the save's error. Call it with
// no lock held: it waits for the UI thread.
Reply end_retirement(Context& context, std::string_view id,
                     const std::optional<std::string>& save_error, nlohmann::ordered_json result);

}  // namespace verdanta::commands
