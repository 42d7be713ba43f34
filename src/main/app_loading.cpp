/*
 * Determines the two application folders, makes both private, and only then reads the profiles
 * store and the machine policy. A folder error returns at once, before either is read.
 */
#include "main/app_loading.hpp"

#include "platform/app_folders.hpp"
#include "platform/private_folder.hpp"
#include "profiles/policy_reading.hpp"
#include "profiles/store_file.hpp"

namespace verdanta {

Result<LoadedApp> load_app() {
  auto roaming = platform::roaming_folder();
  if (!roaming) {
    return fail(roaming.error());
  }
  auto local = platform::local_data_folder();
  if (!local) {
    return fail(local.error());
  }
  for (const auto& folder : {*roaming, *local}) {
    if (auto made = platform::make_private_folder(folder); !made) {
      return fail(made.error());
    }
  }
  auto loaded = profiles::load_store(*roaming / profiles::kProfilesFileName, *local);
  auto policy = profiles::read_machine_policy();
  // The start values are worked out from the policy and the store, so this comes before both are
  // moved into the state.
  auto start = start_values(policy, loaded.store, std::move(loaded.notice));
  return LoadedApp{std::make_unique<AppState>(std::move(loaded.file), *local, std::move(policy),
                                              std::move(loaded.store), std::move(start)),
                   *local};
}

}  // namespace verdanta
