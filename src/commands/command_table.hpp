#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

#include "base/result.hpp"
#include "commands/context.hpp"
#include "commands/reply.hpp"

namespace verdanta::commands {

// The bridge's own refusal, before any command code runs: an unknown command name, arguments
// that are not a JSON object, or a missing or non-string argument. Extra arguments are ignored.
Result<void> validate_call(std::string_view command, const nlohmann::json& args);

// Runs one command on the calling (worker) thread and always yields its reply; a call that
// validate_call refuses yields that refusal as the command error. Never call it on the UI thread:
// the commands wait for it.
Reply run_command(std::string_view command, const nlohmann::json& args, Context& context);

}  // namespace verdanta::commands
