#include "commands/update_profile.hpp"

#include <optional>

#include "commands/manual_editing.hpp"
#include "commands/profile_fields.hpp"
#include "commands/profile_lookup.hpp"
#include "window_rules/server_window.hpp"

namespace verdanta::commands {

// Takes only the store lock; the open window is restyled after it is released, since that waits
// for the UI thread.
Reply update_profile(Context& context, std::string_view id, std::string_view name,
                     std::string_view color) {
  if (auto allowed = check_manual_edit(context); !allowed) {
    return Reply::failure(allowed.error());
  }
  auto cleaned_name = validate_name_and_color(name, color);
  if (!cleaned_name) {
    return Reply::failure(cleaned_name.error());
  }
  profiles::Profile changed;
  {
    auto store = context.state.lock_store();
    auto* profile = find_profile(*store, id);
    if (!profile) {
      return Reply::failure(kProfileGone);
    }
    profile->name = std::move(cleaned_name).value();
    profile->color = color;
    changed = *profile;
    // A failed save keeps the change in memory; the next successful save writes it.
    if (auto saved = store.save(); !saved) {
      return Reply::failure(saved.error());
    }
  }
  const auto label = window_rules::server_window_label(changed.id);
  if (context.shell.has_window(label)) {
    window_rules::style_server_window(context.shell, changed);
  }
  return Reply::success(nullptr);
}

}  // namespace verdanta::commands
