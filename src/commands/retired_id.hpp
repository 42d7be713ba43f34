#pragma once

#include <string>
#include <string_view>

#include "commands/context.hpp"

namespace verdanta::commands {

// Destroys the server window of an id that no profile uses any more, without asking it to
// close. Call it with no lock held: it waits for the UI thread.
void close_retired_window(Context& context, std::string_view id);

// Closes the retired id's window and starts deleting its browser data. Call it with no lock
// held, and only once a save has recorded the id in `pending_delete`.
void retire_id(Context& context, std::string id);

}  // namespace verdanta::commands
