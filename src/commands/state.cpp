#include "commands/state.hpp"

#include <optional>
#include <vector>

#include "commands/caller_check.hpp"
#include "windows/server_window.hpp"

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
  for (const auto& profile : store->profiles) {
    if (profiles::origin_test(state.policy(), profile.origin)) {
      visible.push_back(profile);
    }
  }
  return visible;
}

ordered_json profile_view(const profiles::Profile& profile, bool open) {
  return {{"id", profile.id},
          {"name", profile.name},
          {"color", profile.color},
          {"origin", profile.origin},
          {"instanceId", profile.instance_id},
          {"open", open}};
}

}  // namespace

// Takes the store lock, then each one-shot lock in turn, never two at a time. The windows are
// looked up after the store lock is released, since that waits for the UI thread.
Reply state(Context& context) {
  if (auto allowed = check_caller(context); !allowed) {
    return Reply::failure(allowed.error());
  }
  auto views = ordered_json::array();
  for (const auto& profile : visible_profiles(context.state)) {
    views.push_back(
        profile_view(profile, context.shell.has_window(windows::server_window_label(profile.id))));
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
  return Reply::success(std::move(answer));
}

}  // namespace verdanta::commands
