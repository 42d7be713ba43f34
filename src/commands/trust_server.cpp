#include "commands/trust_server.hpp"

#include <optional>
#include <string>

#include "commands/caller_check.hpp"
#include "commands/profile_lookup.hpp"
#include "commands/retired_id.hpp"
#include "profiles/profile_id.hpp"

namespace verdanta::commands {

namespace {

std::optional<std::string> saved_origin(AppState& state, std::string_view id) {
  auto store = state.lock_store();
  const auto* profile = find_profile(*store, id);
  return profile ? std::optional(profile->origin) : std::nullopt;
}

}  // namespace

// The server check runs without a lock; the window lock, then the store lock, are held for the
// re-check and the save; the old window and browser data go only after both are released.
Reply trust_server(Context& context, std::string_view id, std::string_view instance_id) {
  if (auto allowed = check_caller(context); !allowed) {
    return Reply::failure(allowed.error());
  }
  const auto origin = saved_origin(context.state, id);
  if (!origin) {
    return Reply::failure(kProfileGone);
  }
  if (auto admitted = profiles::origin_test(context.state.policy(), *origin); !admitted) {
    return Reply::failure(admitted.error());
  }
  auto server = context.check.run(*origin);
  if (!server) {
    return Reply::failure(server.error());
  }
  if (server->instance_id != instance_id) {
    return Reply::failure(
        "Der Server hat sich erneut geändert. Bitte öffne das Profil noch einmal.");
  }
  const std::string new_id = profiles::new_id();
  std::optional<std::string> unsaved;
  {
    auto windows = context.state.lock_windows();
    auto store = context.state.lock_store();
    if (auto unknown = refuse_known_server(*store, *server, id); !unknown) {
      return Reply::failure(unknown.error());
    }
    auto* profile = find_profile(*store, id);
    if (!profile) {
      return Reply::failure(kProfileGone);
    }
    profile->id = new_id;
    profile->instance_id = server->instance_id;
    store->pending_delete.emplace_back(id);
    // A failed save keeps the new id and the queued old one in memory.
    if (auto saved = store.save(); !saved) {
      unsaved = saved.error();
    }
  }
  // Even unsaved, `state` lists the profile under its new id as closed, and opening it must not
  // put a second window for the server beside the old one.
  return end_retirement(context, id, unsaved, new_id);
}

}  // namespace verdanta::commands
