#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "commands/context.hpp"

namespace verdanta::commands {

// Whether a call from the window `label`, showing `address`, may run a command: only the
// selection window showing one of our own pages. Scheme and host of the asset origin are both
// compared, so a network page whose host happens to be "app" never passes.
bool is_allowed_caller(std::string_view label, const std::optional<std::string>& address);

// Asks the shell for the calling web view's address (on the UI thread, waiting for it) and
// fails with "Nicht erlaubt." unless the caller may run commands. Call it with no lock held.
Result<void> check_caller(Context& context);

}  // namespace verdanta::commands
