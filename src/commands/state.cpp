#include "commands/state.hpp"

#include <optional>
#include <vector>

#include "commands/caller_check.hpp"
#include "window_rules/server_window.hpp"

namespace verdanta::commands {

namespace {

using nlohmann::ordered_json;

ordered_json optional_text(const std::optional<std::string>& text) {
  return text ? ordered_json(*text) : ordered_json(nullptr);
}

// The profiles the policy admits, copied under the store lock.
std::vector<profiles::Profile> visible_profiles(AppState& state) {
  std::vector<profiles::Profile> visible;
  auto store = state.lock_store();
  visible.reserve(store->profiles.size());
  for (const auto& profile : store->profiles) {
    if (profiles::origin_test(state.policy(), profile.origin)) {
      visible.push_back(profile);
    }
  }
  return visible;
}

// Member by member from the copy: an initializer list would copy every text twice more, which
// shows with long profile lists.
ordered_json profile_view(profiles::Profile&& profile, bool open) {
  ordered_json view;
  view["id"] = std::move(profile.id);
  view["name"] = std::move(profile.name);
  view["color"] = std::move(profile.color);
  view["origin"] = std::move(profile.origin);
  view["instanceId"] = std::move(profile.instance_id);
  view["open"] = open;
  return view;
}

}  // namespace

// Takes the store lock, then each one-shot lock in turn, never two at a time. The windows are
// looked up after the store lock is released, since that waits for the UI thread.
Reply state(Context& context) {
  if (auto allowed = check_caller(context); !allowed) {
    return Reply::failure(allowed.error());
  }
  auto visible = visible_profiles(context.state);
  auto views = ordered_json::array();
  views.get_ref<ordered_json::array_t&>().reserve(visible.size());
  const shell::WindowLabels open_windows = context.shell.open_windows();
  for (auto& profile : visible) {
    const bool open = open_windows.contains(window_rules::server_window_label(profile.id));
    views.push_back(profile_view(std::move(profile), open));
  }
  ordered_json answer;
  answer["profiles"] = std::move(views);
  answer["notice"] = optional_text(context.state.take_notice());
  answer["autoOpen"] = optional_text(context.state.take_auto_open());
  answer["managed"] = nullptr;
  answer["blocked"] = nullptr;
  const auto& policy = context.state.policy();
  if (const auto* managed = std::get_if<profiles::PrescribedServer>(&policy)) {
    answer["managed"] = {{"origin", managed->origin},
                         {"name", optional_text(managed->name)},
                         {"color", optional_text(managed->color)}};
  } else if (const auto* faulty = std::get_if<profiles::FaultyPolicy>(&policy)) {
    answer["blocked"] = faulty->message;
  }
  answer["autoManaged"] = context.state.take_auto_managed();
  answer["pendingAddress"] = optional_text(context.state.take_pending_address());
  return Reply::success(std::move(answer));
}

}  // namespace verdanta::commands
