/*
 * Searches the profile list from the front, by id or by server.
 */
#include "commands/profile_lookup.hpp"

#include <algorithm>

namespace verdanta::commands {

profiles::Profile* find_profile(profiles::Store& store, std::string_view id) {
  auto it = std::ranges::find(store.profiles, id, &profiles::Profile::id);
  // Points into the list itself: edits through it change the store, and adding or removing
  // profiles can leave it dangling.
  return it == store.profiles.end() ? nullptr : &*it;
}

Result<void> refuse_known_server(const profiles::Store& store, const check::CheckResult& server,
                                 std::optional<std::string_view> except_id) {
  for (const auto& profile : store.profiles) {
    if (except_id && profile.id == *except_id) {
      continue;
    }
    // One match is enough: a known installation answering at a new origin is refused too.
    if (profile.origin == server.origin || profile.instance_id == server.instance_id) {
      return fail("Diesen Server gibt es schon als Profil „" + profile.name + "“.");
    }
  }
  return {};
}

}  // namespace verdanta::commands
