/*
 * Turns a command name and its JSON arguments into a call of the matching command function.
 * Validating and running share one look-up, so a call that validation refuses gets the same
 * sentence when it is run. The look-up puts the arguments in the order the table lists them, and
 * the table's lambdas pick them by position.
 */
#include "commands/command_table.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "commands/add_profile.hpp"
#include "commands/check_server.hpp"
#include "commands/ensure_managed.hpp"
#include "commands/open_profile.hpp"
#include "commands/remove_profile.hpp"
#include "commands/state.hpp"
#include "commands/trust_server.hpp"
#include "commands/update_profile.hpp"

namespace verdanta::commands {

namespace {

// The arguments in the order the command's function takes them; validated to be strings.
using Arguments = std::vector<std::string_view>;

struct Command {
  std::string_view name;
  // Order and count must match the indices `run` reads: for update_profile, "id", "name" and
  // "color" become a[0], a[1] and a[2].
  std::vector<std::string_view> arguments;
  Reply (*run)(Context&, const Arguments&);
};

const std::array<Command, 8>& command_table() {
  // Built on the first call and kept until the process ends, so the entry pointers that `resolve`
  // hands out stay valid.
  static const std::array<Command, 8> table{{
      {"state", {}, [](Context& c, const Arguments&) { return state(c); }},
      {"check_server",
       {"address"},
       [](Context& c, const Arguments& a) { return check_server(c, a[0]); }},
      {"add_profile",
       {"origin", "instanceId", "name", "color"},
       [](Context& c, const Arguments& a) { return add_profile(c, a[0], a[1], a[2], a[3]); }},
      {"update_profile",
       {"id", "name", "color"},
       [](Context& c, const Arguments& a) { return update_profile(c, a[0], a[1], a[2]); }},
      {"remove_profile",
       {"id"},
       [](Context& c, const Arguments& a) { return remove_profile(c, a[0]); }},
      {"open_profile",
       {"id"},
       [](Context& c, const Arguments& a) { return open_profile(c, a[0]); }},
      {"trust_server",
       {"id", "instanceId"},
       [](Context& c, const Arguments& a) { return trust_server(c, a[0], a[1]); }},
      {"ensure_managed", {}, [](Context& c, const Arguments&) { return ensure_managed(c); }},
  }};
  return table;
}

// The command and its string arguments, or the bridge's refusal.
Result<std::pair<const Command*, Arguments>> resolve(std::string_view name,
                                                     const nlohmann::json& args) {
  const auto& table = command_table();
  const auto* command = std::ranges::find(table, name, &Command::name);
  if (command == table.end()) {
    return fail("Unbekannter Befehl „" + std::string(name) + "“.");
  }
  const auto refused = fail("Ungültige Argumente für „" + std::string(name) + "“.");
  // Commands without arguments need an object too: `state` accepts {} but refuses null.
  if (!args.is_object()) {
    return refused;
  }
  Arguments values;
  for (const auto argument : command->arguments) {
    const auto it = args.find(argument);
    if (it == args.end() || !it->is_string()) {
      return refused;
    }
    // A view into the JSON string, not a copy: `args` must stay alive and unchanged until the
    // command has returned.
    values.emplace_back(it->get_ref<const std::string&>());
  }
  return std::pair{command, std::move(values)};
}

}  // namespace

Result<void> validate_call(std::string_view command, const nlohmann::json& args) {
  // The resolved entry is dropped here; run_command resolves again and does not rely on an earlier
  // validation.
  if (auto resolved = resolve(command, args); !resolved) {
    return fail(resolved.error());
  }
  return {};
}

Reply run_command(std::string_view command, const nlohmann::json& args, Context& context) {
  auto resolved = resolve(command, args);
  if (!resolved) {
    return Reply::failure(resolved.error());
  }
  const auto& [entry, values] = *resolved;
  return entry->run(context, values);
}

}  // namespace verdanta::commands
