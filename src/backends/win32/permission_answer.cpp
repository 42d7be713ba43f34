#include "backends/win32/permission_answer.hpp"

#include "url/url.hpp"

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
    default:
      return std::nullopt;
  }
}

PermissionAnswer permission_answer(const std::optional<std::string>& server_origin,
                                   std::string_view requesting_address,
                                   std::optional<window_rules::Permission> permission,
                                   const window_rules::SiteDecisions& decisions) {
  if (!server_origin || !permission) {
    return PermissionAnswer::deny;
  }
  const auto requesting = url::parse(requesting_address);
  if (!requesting || requesting->origin() != *server_origin) {
    return PermissionAnswer::deny;
  }
  if (const auto decision = decisions.find(*permission)) {
    return *decision == window_rules::Decision::allow ? PermissionAnswer::allow
                                                      : PermissionAnswer::deny;
  }
  return PermissionAnswer::ask;
}

}  // namespace verdanta::shell::win32
