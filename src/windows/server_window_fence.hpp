#pragma once

#include <string>
#include <string_view>

#include "shell/shell.hpp"

namespace verdanta::windows {

// Keeps a server window on its own server. Both rules run on the UI thread; a refused address
// with an http, https, mailto or tel scheme goes to the user's default application instead.

// Top-level navigations: the same server, or the embedded offline page.
bool allow_server_navigation(shell::Shell& shell, std::string_view origin,
                             const std::string& address);

// New windows the page asks for: the same server only.
bool allow_server_new_window(shell::Shell& shell, std::string_view origin,
                             const std::string& address);

}  // namespace verdanta::windows
