/*
 * Assembles a server window's settings from its profile: label, look, storage, and the hooks
 * through which the shell calls back. The offline gate, the fence and the sign-in sites are
 * created once per call and kept alive by shared pointers inside the returned hooks. The label
 * ties later calls, such as style_server_window, to the same window.
 */
#include "window_rules/server_window.hpp"

#include <memory>

#include "profiles/browser_data.hpp"
#include "url/url.hpp"
#include "window_rules/offline_page.hpp"
#include "window_rules/server_menu.hpp"
#include "window_rules/server_window_fence.hpp"
#include "window_rules/server_window_title.hpp"
#include "window_rules/sign_in_sites.hpp"
#include "window_rules/site_decisions_file.hpp"
#include "window_rules/title_bar_color.hpp"

namespace verdanta::window_rules {

std::string server_window_label(std::string_view profile_id) {
  return "server-" + std::string(profile_id);
}

Result<shell::WindowSettings> server_window_settings(
    shell::Shell& shell, const profiles::Profile& profile, const std::filesystem::path& data_folder,
    std::vector<std::string> prescribed_sign_in_sites) {
  // Only the start address comes from this parse. The fence gets profile.origin as written and
  // compares it as text with serialised origins, so the profile must already hold it in that form.
  const auto start = url::parse(profile.origin);
  if (!start) {
    return fail("„" + profile.origin + "“ ist keine gültige Adresse.");
  }
  shell::WindowSettings settings;
  settings.label = server_window_label(profile.id);
  settings.title = server_window_title(profile.name, profile.origin);
  settings.title_bar_color = title_bar_color(profile.color);
  settings.address = start->href();
  settings.width = 1280;
  settings.height = 860;
  settings.min_width = 420;
  settings.min_height = 600;
  // Must be set before sign_in_sites_file reads it further down.
  settings.data_folder = profiles::browser_data_folder(data_folder, profile.id);
  settings.menu = server_menu();
  settings.asset_paths = offline_page_files();
  auto offline = std::make_shared<OfflinePageGate>(profile.origin);
  settings.offline =
      shell::OfflineRedirect{offline->address(), [offline](const shell::LoadOutcome& outcome) {
                               return offline->wants_offline_page(outcome);
                             }};
  // The hooks hold their own copies and share one fence, so the window and its popups share one
  // limit of hand-overs; none reads the profiles again or takes a lock.
  auto sign_in_sites = std::make_shared<SignInSites>(std::move(prescribed_sign_in_sites),
                                                     sign_in_sites_file(settings.data_folder));
  // offline is moved away here, so this has to follow the redirect's lambda, which copies the
  // pointer. The two limits are separate objects: one for hand-overs to other programs, one for
  // popups.
  auto fence = std::make_shared<ServerWindowFence>(
      shell, profile.origin, HandOverLimit(), std::move(offline), HandOverLimit(), sign_in_sites);
  // The fence already holds its own pointer to the same SignInSites, so both work from one list;
  // moving it any earlier would leave the fence with null, and it would then open no sign-in site.
  settings.hooks.sign_in = sign_in_hooks(std::move(sign_in_sites), profile.origin);
  settings.hooks.allow_navigation = [fence](const shell::Navigation& navigation) {
    return fence->allow_navigation(navigation);
  };
  settings.hooks.allow_new_window = [fence](const shell::Navigation& navigation) {
    return fence->allow_new_window(navigation);
  };
  // The folder is captured by copy because the hook runs long after the argument may be gone.
  settings.hooks.on_menu = [&shell, data_folder](const std::string& label,
                                                 const std::string& item_id) {
    run_server_menu_item(shell, data_folder, label, item_id);
  };
  return settings;
}

// The label is rebuilt from the profile id, so a changed name or colour still reaches the window
// as long as the id stays the same.
void style_server_window(shell::Shell& shell, const profiles::Profile& profile) {
  const auto label = server_window_label(profile.id);
  shell.set_title(label, server_window_title(profile.name, profile.origin));
  shell.set_title_bar_color(label, title_bar_color(profile.color));
}

}  // namespace verdanta::window_rules
