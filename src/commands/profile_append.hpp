#pragma once

#include <filesystem>

#include "base/result.hpp"
#include "profiles/profile.hpp"

namespace verdanta::commands {

// Appends a new profile and saves. A failed save takes the profile out again, so that the list is
// as before, and fails with the save's sentence. Call with the store lock held.
Result<void> append_profile(profiles::Store& store, const std::filesystem::path& profiles_file,
                            profiles::Profile profile);

}  // namespace verdanta::commands
