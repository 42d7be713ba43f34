#include "commands/ensure_managed.hpp"

#include <optional>
#include <string>
#include <variant>

#include "commands/caller_check.hpp"
#include "commands/profile_append.hpp"
#include "commands/profile_fields.hpp"
#include "profiles/colors.hpp"
#include "profiles/profile_id.hpp"
#include "text/text_cleaning.hpp"

namespace verdanta::commands {

namespace {

// The answer when the administrator's profile (the first with the prescribed origin) exists: its
// id, after bringing its name and colour in line with the policy, or the failure of that save.
// Nothing when there is no such profile. Saves only when something changed; a failed save keeps
// the change in memory. Call with the store lock held.
std::optional<Reply> existing_profile(AppState::StoreGuard& store,
                                      const profiles::PrescribedServer& policy) {
  for (auto& profile : store->profiles) {
    if (profile.origin != policy.origin) {
      continue;
    }
    const profiles::Profile before = profile;
    if (policy.name) {
      profile.name = *policy.name;
    }
    if (policy.color) {
      profile.color = *policy.color;
    }
    if (profile != before) {
      if (auto saved = store.save(); !saved) {
        return Reply::failure(saved.error());
      }
    }
    return Reply::success(profile.id);
  }
  return std::nullopt;
}

}  // namespace

// The server check runs without a lock. The first look-up takes the store lock; the second one
// and the append share one holding of it, so two calls can never both append.
Reply ensure_managed(Context& context) {
  if (auto allowed = check_caller(context); !allowed) {
    return Reply::failure(allowed.error());
  }
  const auto* policy = std::get_if<profiles::PrescribedServer>(&context.state.policy());
  if (!policy) {
    return Reply::failure(profiles::kNoServerPrescribedMessage);
  }
  {
    auto store = context.state.lock_store();
    if (auto reply = existing_profile(store, *policy)) {
      return std::move(*reply);
    }
  }
  auto server = context.check.run(policy->origin);
  if (!server) {
    return Reply::failure(server.error());
  }
  auto store = context.state.lock_store();
  if (auto reply = existing_profile(store, *policy)) {
    return std::move(*reply);
  }
  // The administrator's profile is defined by its origin alone: no instance id is compared and
  // an empty server name is saved as it is.
  profiles::Profile profile{
      profiles::new_id(), policy->name.value_or(text::clean_text(server->name, kProfileNameLimit)),
      policy->color.value_or(std::string(profiles::kDefaultColor)), server->origin,
      server->instance_id};
  return append_profile(store, std::move(profile));
}

}  // namespace verdanta::commands
