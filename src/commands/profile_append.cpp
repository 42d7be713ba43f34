#include "commands/profile_append.hpp"

#include <string>
#include <utility>

#include "profiles/store_file.hpp"

namespace verdanta::commands {

Reply append_profile(profiles::Store& store, const std::filesystem::path& profiles_file,
                     profiles::Profile profile) {
  const std::string id = profile.id;
  store.profiles.push_back(std::move(profile));
  if (auto saved = profiles::save_store(store, profiles_file); !saved) {
    store.profiles.pop_back();
    return Reply::failure(saved.error());
  }
  return Reply::success(id);
}

}  // namespace verdanta::commands
