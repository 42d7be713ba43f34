/*
 * Answers whether a permission request, bridge call, download or popup may go ahead, from the
 * values the caller passes in; nothing is remembered between calls. The origin from
 * server_origin_of feeds the permission, download and popup functions: without it permissions and
 * downloads are refused, and a popup counts as not coming from a server document. Bridge calls are
 * judged by window label and document address instead.
 */
#include "window_rules/view_policy.hpp"

#include <utility>

#include "url/url.hpp"
#include "window_rules/asset_address.hpp"
#include "window_rules/page_origins.hpp"
#include "window_rules/selection_window.hpp"

namespace verdanta::window_rules {

std::optional<std::string> server_origin_of(const shell::WindowSettings& settings) {
  const auto address = url::parse(settings.address);
  if (settings.command_bridge || !address) {
    return std::nullopt;
  }
  return address->origin();
}

PermissionAnswer permission_answer(const std::optional<std::string>& server_origin,
                                   const PermissionAsker& asker, std::span<const Permission> kinds,
                                   const SiteDecisions& decisions) {
  if (!server_origin || !is_of_server(asker.page, *server_origin)) {
    return PermissionAnswer::deny;
  }
  // Tested before the decisions are read, so a stored allow cannot answer a request that a foreign
  // frame may have made.
  if (asker.page_has_foreign_frame ||
      (asker.asking_document && !is_of_server(*asker.asking_document, *server_origin))) {
    return PermissionAnswer::deny;
  }
  return decided_answer(kinds, decisions);
}

PermissionAnswer permission_answer(const std::optional<std::string>& server_origin,
                                   const PermissionAsker& asker,
                                   std::optional<Permission> permission,
                                   const SiteDecisions& decisions) {
  // No permission becomes an empty span, which decided_answer denies. The span points at the
  // parameter itself, which lives until the call returns.
  return permission_answer(
      server_origin, asker,
      permission ? std::span<const Permission>(&*permission, 1) : std::span<const Permission>(),
      decisions);
}

PermissionAnswer decided_answer(std::span<const Permission> kinds, const SiteDecisions& decisions) {
  if (kinds.empty()) {
    return PermissionAnswer::deny;
  }
  bool all_allowed = true;
  // A kind neither allowed nor blocked clears all_allowed without ending the loop, since a later
  // block must still win: allow and undecided give ask, undecided and block give deny.
  for (const Permission kind : kinds) {
    const auto decision = decisions.find(kind);
    if (decision == Decision::block) {
      return PermissionAnswer::deny;
    }
    all_allowed = all_allowed && decision == Decision::allow;
  }
  return all_allowed ? PermissionAnswer::allow : PermissionAnswer::ask;
}

bool shows_selection_page(std::string_view window_label, std::string_view address) {
  if (window_label != kSelectionWindowLabel) {
    return false;
  }
  // An address that does not parse counts as no selection page.
  const auto parsed = url::parse(address);
  return parsed && is_asset_address(*parsed);
}

bool admits_bridge_call(const BridgeCaller& caller) {
  return caller.window_has_bridge && caller.top_frame &&
         shows_selection_page(caller.window_label, caller.document);
}

bool admits_download(const std::optional<std::string>& server_origin, const DownloadStart& start) {
  return server_origin && is_started_by_server(start, *server_origin);
}

bool opens_popups(bool window_has_bridge) {
  return !window_has_bridge;
}

shell::Navigation popup_navigation(std::string address, bool user_gesture,
                                   const std::optional<ShownPage>& opener_page,
                                   const std::optional<std::string>& server_origin) {
  return {.address = std::move(address),
          .user_gesture = user_gesture,
          .top_level = true,
          .by_server_document =
              opener_page && server_origin && is_server_document(*opener_page, *server_origin)};
}

}  // namespace verdanta::window_rules
