#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <WebView2.h>

#include <optional>

#include "window_rules/site_permissions.hpp"

namespace verdanta::shell::win32 {

// The permission of ours that a WebView2 permission kind asks for; nothing for the kinds no
// window grants (sensors, file access, fonts, window management and the like).
std::optional<window_rules::Permission> permission_of(COREWEBVIEW2_PERMISSION_KIND kind);

}  // namespace verdanta::shell::win32
