#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <WebView2.h>

#include <optional>
#include <string>
#include <string_view>

#include "window_rules/site_permissions.hpp"

namespace verdanta::shell::win32 {

// The permission of ours that a WebView2 permission kind asks for; nothing for the kinds no
// window grants (sensors, file access, fonts, window management and the like).
std::optional<window_rules::Permission> permission_of(COREWEBVIEW2_PERMISSION_KIND kind);

enum class PermissionAnswer { allow, deny, ask };

// How a window answers a page at `requesting_address` that asks for `permission`. A window
// without a server (the selection window) denies everything; a server window denies other
// origins and kinds it does not know, answers what the user has decided for its server, and
// asks the user about the rest.
PermissionAnswer permission_answer(const std::optional<std::string>& server_origin,
                                   std::string_view requesting_address,
                                   std::optional<window_rules::Permission> permission,
                                   const window_rules::SiteDecisions& decisions);

}  // namespace verdanta::shell::win32
