#pragma once

#include <string>
#include <string_view>

#include "base/result.hpp"
#include "profiles/profile.hpp"
#include "shell/shell.hpp"

namespace verdanta::windows {

// "server-" followed by the profile id.
std::string server_window_label(std::string_view profile_id);

// Sets the window's title, then colours its title bar; failures are ignored.
void style_server_window(shell::Shell& shell, const profiles::Profile& profile);

}  // namespace verdanta::windows
