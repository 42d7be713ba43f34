#include "commands/open_profile.hpp"

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "commands/caller_check.hpp"
#include "commands/profile_lookup.hpp"
#include "profiles/policy.hpp"
#include "window_rules/desktop_notice.hpp"
#include "window_rules/server_window.hpp"
#include "window_rules/window_failure.hpp"

namespace verdanta::commands {

namespace {

// The object form of this command's error: `changed` first, then `message`.
Reply refuse(const std::string& message,
             const std::optional<check::CheckResult>& changed = std::nullopt) {
  nlohmann::ordered_json error;
  if (changed) {
    error["changed"] = {{"instanceId", changed->instance_id},
                        {"name", changed->name},
                        {"origin", changed->origin},
                        {"version", changed->version}};
  } else {
    error["changed"] = nullptr;
  }
  error["message"] = message;
  return Reply::failure(std::move(error));
}

// Takes the store lock for the look-up and the copy only.
std::optional<profiles::Profile> copy_profile(AppState& state, std::string_view id) {
  auto store = state.lock_store();
  const auto* profile = find_profile(*store, id);
  return profile ? std::optional(*profile) : std::nullopt;
}

// The administrator's sign-in sites belong to the prescribed server's profile alone.
std::vector<std::string> prescribed_sign_in_sites(const Context& context,
                                                  const profiles::Profile& profile) {
  const auto* server = std::get_if<profiles::PrescribedServer>(&context.state.policy());
  return server != nullptr && server->origin == profile.origin ? server->sign_in_sites
                                                               : std::vector<std::string>{};
}

// Creates the profile's window at `address` (its start page when nullopt), with its offline
// redirect, and styles it. Runs with the window lock held and waits for the UI thread.
Result<void> create_server_window(Context& context, const profiles::Profile& profile,
                                  const std::optional<std::string>& address) {
  auto settings =
      window_rules::server_window_settings(context.shell, profile, context.state.data_folder(),
                                           prescribed_sign_in_sites(context, profile));
  if (!settings) {
    return window_rules::window_failure(settings.error());
  }
  if (address) {
    settings.value().address = *address;
  }
  // Asked on the UI thread when a notification goes out: the store lock is taken for the look-up
  // only, and no holder of it ever waits for the UI thread.
  settings.value().hooks.notice_title = [&state = context.state,
                                         id = profile.id](std::string_view title) {
    auto store = state.lock_store();
    const auto* named = find_profile(*store, id);
    return window_rules::desktop_notice_title(named != nullptr ? named->name : "",
                                              store->profiles.size(), title);
  };
  if (auto created = context.shell.create_window(*settings); !created) {
    return window_rules::window_failure(created.error());
  }
  return {};
}

}  // namespace

// Waits for the network with no lock held, then holds the window lock (and briefly the store
// lock inside it) while the window is found or created, so that a profile removed or re-trusted
// meanwhile is not opened and no profile gets two windows.
Reply open_profile_window(Context& context, std::string_view id,
                          const std::optional<std::string>& address) {
  const auto first_copy = copy_profile(context.state, id);
  if (!first_copy) {
    return refuse(std::string(kProfileGone));
  }
  if (auto admitted = profiles::origin_test(context.state.policy(), first_copy->origin);
      !admitted) {
    return refuse(admitted.error());
  }
  const auto label = window_rules::server_window_label(id);
  // An open window is only brought forward: the server is not asked again.
  if (!context.shell.has_window(label)) {
    const auto server = context.check.run(first_copy->origin);
    if (!server) {
      return refuse(server.error());
    }
    if (server->instance_id != first_copy->instance_id) {
      return refuse(
          "Achtung: Unter dieser Adresse antwortet eine andere Verdanta-Installation als bisher.",
          *server);
    }
  }
  {
    auto window_lock = context.state.lock_windows();
    const auto second_copy = copy_profile(context.state, id);
    if (!second_copy) {
      return refuse(std::string(kProfileGone));
    }
    if (context.shell.has_window(label)) {
      context.shell.show_window(label);
      if (address) {
        if (auto loaded = context.shell.load_address(label, *address); !loaded) {
          return refuse(window_rules::window_failure(loaded.error()).message);
        }
      }
    } else if (auto created = create_server_window(context, *second_copy, address); !created) {
      return refuse(created.error());
    }
  }
  return Reply::success(nullptr);
}

Reply open_profile(Context& context, std::string_view id) {
  if (auto allowed = check_caller(context); !allowed) {
    return refuse(allowed.error());
  }
  Reply opened = open_profile_window(context, id, std::nullopt);
  if (opened.ok) {
    context.shell.request_close(context.caller_label);
  }
  return opened;
}

}  // namespace verdanta::commands
