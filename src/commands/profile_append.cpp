/*
 * Adds a profile to the store's list and keeps it only if the save succeeds.
 */
#include "commands/profile_append.hpp"

#include <string>
#include <utility>

namespace verdanta::commands {

Reply append_profile(AppState::StoreGuard& store, profiles::Profile profile) {
  const std::string id = profile.id;
  store->profiles.push_back(std::move(profile));
  if (auto saved = store.save(); !saved) {
    // The caller's guard is still held, so the last element is the new profile.
    store->profiles.pop_back();
    return Reply::failure(saved.error());
  }
  return Reply::success(id);
}

}  // namespace verdanta::commands
