#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shell/shell.hpp"
#include "window_rules/site_permissions.hpp"

namespace verdanta::window_rules {

// What a view may do, decided once for every backend; the backends carry the answers out.

// The server a window belongs to: a server window starts at its server, and the selection
// window, with the bridge, has none.
std::optional<std::string> server_origin_of(const shell::WindowSettings& settings);

enum class PermissionAnswer { allow, deny, ask };

// How a window answers a page at `requesting_address` that asks for `permission` (nothing for a
// kind no window grants). A window without a server (the selection window) denies everything; a
// server window denies other origins and kinds it does not know, answers what the user has
// decided for its server, and asks the user about the rest.
PermissionAnswer permission_answer(const std::optional<std::string>& server_origin,
                                   std::string_view requesting_address,
                                   std::optional<Permission> permission,
                                   const SiteDecisions& decisions);

}  // namespace verdanta::window_rules
