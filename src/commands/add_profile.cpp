#include "commands/add_profile.hpp"

#include "commands/manual_editing.hpp"
#include "commands/profile_append.hpp"
#include "commands/profile_fields.hpp"
#include "commands/profile_lookup.hpp"
#include "profiles/profile_id.hpp"

namespace verdanta::commands {

// The server check runs without a lock; the duplicate scan, the append and the save are made
// under one holding of the store lock; only this failed save (an append) is undone.
Reply add_profile(Context& context, std::string_view origin, std::string_view instance_id,
                  std::string_view name, std::string_view color) {
  if (auto allowed = check_manual_edit(context); !allowed) {
    return Reply::failure(allowed.error());
  }
  auto cleaned_name = validate_name_and_color(name, color);
  if (!cleaned_name) {
    return Reply::failure(cleaned_name.error());
  }
  auto server = context.check.run(origin);
  if (!server) {
    return Reply::failure(server.error());
  }
  if (server->instance_id != instance_id) {
    return Reply::failure(
        "Der Server hat sich seit der Prüfung geändert. Bitte prüfe die Adresse erneut.");
  }
  auto store = context.state.lock_store();
  if (auto unknown = refuse_known_server(*store, *server); !unknown) {
    return Reply::failure(unknown.error());
  }
  profiles::Profile profile{profiles::new_id(), std::move(cleaned_name).value(), std::string(color),
                            server->origin, server->instance_id};
  return append_profile(store, std::move(profile));
}

}  // namespace verdanta::commands
