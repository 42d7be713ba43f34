#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "profiles/profile.hpp"
#include "shell/shell.hpp"

namespace verdanta::window_rules {

// "server-" followed by the profile id.
std::string server_window_label(std::string_view profile_id);

// The settings a profile's window is created with: its start page (the origin followed by "/"),
// its own browser data in `<data_folder>/profiles/<id>`, the menu "Server", of the asset origin
// only the offline page, the redirect to it, and the hooks that keep it and its popups on its
// server. The window shows the offline page only when its own redirect sends it there (one
// OfflinePageGate shared by the redirect and the fence). The hooks keep a reference to `shell`,
// which outlives every window. The profile's sign-in sites are `prescribed_sign_in_sites` and
// those its user allowed, kept beside its site permissions.
// Fails with the reason when the profile's origin is not a valid address.
Result<shell::WindowSettings> server_window_settings(
    shell::Shell& shell, const profiles::Profile& profile, const std::filesystem::path& data_folder,
    std::vector<std::string> prescribed_sign_in_sites = {});

// Sets the window's title, then colours its title bar; failures are ignored.
void style_server_window(shell::Shell& shell, const profiles::Profile& profile);

}  // namespace verdanta::window_rules
