#pragma once

#include <string>

#include "commands/context.hpp"

namespace verdanta::commands {

// Destroys the server window of an id that no profile uses any more, without asking it to close,
// and starts deleting its browser data. Call it with no lock held: it waits for the UI thread.
void retire_id(Context& context, std::string id);

}  // namespace verdanta::commands
