/*
 * Maps WebView2's permission kinds one to one onto the window rules' own Permission values, and
 * anything else to nothing, which callers must allow for before they use the result.
 */
#include "backends/win32/permission_answer.hpp"

namespace verdanta::shell::win32 {

std::optional<window_rules::Permission> permission_of(COREWEBVIEW2_PERMISSION_KIND kind) {
  using window_rules::Permission;
  switch (kind) {
    case COREWEBVIEW2_PERMISSION_KIND_MICROPHONE:
      return Permission::microphone;
    case COREWEBVIEW2_PERMISSION_KIND_CAMERA:
      return Permission::camera;
    case COREWEBVIEW2_PERMISSION_KIND_GEOLOCATION:
      return Permission::geolocation;
    case COREWEBVIEW2_PERMISSION_KIND_NOTIFICATIONS:
      return Permission::notifications;
    case COREWEBVIEW2_PERMISSION_KIND_CLIPBOARD_READ:
      return Permission::clipboard;
    // Takes UNKNOWN_PERMISSION as well, and kinds not named above.
    default:
      return std::nullopt;
  }
}

}  // namespace verdanta::shell::win32
