#include "commands/remove_profile.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "commands/manual_editing.hpp"
#include "commands/profile_lookup.hpp"
#include "commands/retired_id.hpp"

namespace verdanta::commands {

// Takes the window lock, then the store lock; the window is destroyed and the clean-up started
// only after both are released.
Reply remove_profile(Context& context, std::string_view id) {
  if (auto allowed = check_manual_edit(context); !allowed) {
    return Reply::failure(allowed.error());
  }
  std::optional<std::string> unsaved;
  {
    auto windows = context.state.lock_windows();
    auto store = context.state.lock_store();
    if (!find_profile(*store, id)) {
      return Reply::failure(kProfileGone);
    }
    std::erase_if(store->profiles,
                  [id](const profiles::Profile& profile) { return profile.id == id; });
    store->pending_delete.emplace_back(id);
    // A failed save keeps the removal and the queued id in memory.
    if (auto saved = store.save(); !saved) {
      unsaved = saved.error();
    }
  }
  return end_retirement(context, id, unsaved, nullptr);
}

}  // namespace verdanta::commands
