/*
 * Derives the one-shot start values from the policy variant and the loaded store, so a prescribed
 * server never comes with a profile to open by itself.
 */
#include "state/app_state.hpp"

namespace verdanta {

AppState::StartValues start_values(const profiles::Policy& policy, const profiles::Store& store,
                                   std::optional<std::string> notice) {
  AppState::StartValues values;
  values.notice = std::move(notice);
  if (std::holds_alternative<profiles::NoPolicy>(policy) && store.profiles.size() == 1) {
    values.auto_open = store.profiles.front().id;
  }
  values.auto_managed = std::holds_alternative<profiles::PrescribedServer>(policy);
  return values;
}

}  // namespace verdanta
