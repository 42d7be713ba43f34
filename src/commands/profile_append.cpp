#include "commands/profile_append.hpp"

#include <utility>

#include "profiles/store_file.hpp"

namespace verdanta::commands {

Result<void> append_profile(profiles::Store& store, const std::filesystem::path& profiles_file,
                            profiles::Profile profile) {
  store.profiles.push_back(std::move(profile));
  auto saved = profiles::save_store(store, profiles_file);
  if (!saved) {
    store.profiles.pop_back();
  }
  return saved;
}

}  // namespace verdanta::commands
