/*
 * Turns one JSON text into a command run and the command's reply back into JSON text.
 */
#include "main/bridge_calls.hpp"

#include <nlohmann/json.hpp>

#include "commands/command_table.hpp"

namespace verdanta {

shell::BridgeAnswer answer_bridge_call(const std::string& call_json, commands::Context& context) {
  // With exceptions off, malformed text gives a discarded value, which is not an object, so the
  // command stays empty and the arguments null.
  const auto call = nlohmann::json::parse(call_json, nullptr, false);
  std::string command;
  nlohmann::json args;
  if (call.is_object()) {
    if (auto it = call.find("command"); it != call.end() && it->is_string()) {
      command = it->get<std::string>();
    }
    if (auto it = call.find("args"); it != call.end()) {
      args = *it;
    }
  }
  const auto reply = commands::run_command(command, args, context);
  return {reply.ok,
          reply.value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)};
}

}  // namespace verdanta
