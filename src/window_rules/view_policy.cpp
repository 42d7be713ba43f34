#include "window_rules/view_policy.hpp"

#include "url/url.hpp"

namespace verdanta::window_rules {

std::optional<std::string> server_origin_of(const shell::WindowSettings& settings) {
  const auto address = url::parse(settings.address);
  if (settings.command_bridge || !address) {
    return std::nullopt;
  }
  return address->origin();
}

PermissionAnswer permission_answer(const std::optional<std::string>& server_origin,
                                   std::string_view requesting_address,
                                   std::optional<Permission> permission,
                                   const SiteDecisions& decisions) {
  if (!server_origin || !permission) {
    return PermissionAnswer::deny;
  }
  const auto requesting = url::parse(requesting_address);
  if (!requesting || requesting->origin() != *server_origin) {
    return PermissionAnswer::deny;
  }
  if (const auto decision = decisions.find(*permission)) {
    return *decision == Decision::allow ? PermissionAnswer::allow : PermissionAnswer::deny;
  }
  return PermissionAnswer::ask;
}

}  // namespace verdanta::window_rules
