#pragma once

#include <string>

#include "commands/context.hpp"
#include "shell/shell.hpp"

namespace verdanta {

// Runs one call of the command bridge: the page's `{command, args}` as JSON text. A call that is
// not an object with a string `command` gets the bridge's refusal for an unknown command.
// Runs on the command runtime, never on the UI thread.
shell::BridgeAnswer answer_bridge_call(const std::string& call_json, commands::Context& context);

}  // namespace verdanta
