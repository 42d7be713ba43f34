#pragma once

#include <filesystem>

#include "commands/reply.hpp"
#include "profiles/profile.hpp"

namespace verdanta::commands {

// Appends a new profile, saves and answers with its id. A failed save takes the profile out
// again, so that the list is as before, and answers with the save's sentence. Call with the
// store lock held.
Reply append_profile(profiles::Store& store, const std::filesystem::path& profiles_file,
                     profiles::Profile profile);

}  // namespace verdanta::commands
