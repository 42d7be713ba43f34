#pragma once

#include "commands/reply.hpp"
#include "profiles/profile.hpp"
#include "state/app_state.hpp"

namespace verdanta::commands {

// Appends a new profile, saves and answers with its id. A failed save takes the profile out
// again, so that the list is as before, and answers with the save's sentence.
Reply append_profile(AppState::StoreGuard& store, profiles::Profile profile);

}  // namespace verdanta::commands
