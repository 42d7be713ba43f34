/*
 * Decides when a load gives way to the embedded offline page, and lets that page through once per
 * decision. A load outcome goes into the gate's wants_offline_page, which sets sent_ on a yes; the
 * navigation that follows reaches admits, which clears it. Without a yes beforehand, admits
 * refuses.
 */
#include "window_rules/offline_page.hpp"

#include "base/asset_origin.hpp"

namespace verdanta::window_rules {

namespace {

// The server could not be reached or not be trusted. A client certificate the server asks for
// and a cancelled load are left to the engine.
bool is_unreachable(shell::WebErrorStatus status) {
  using enum shell::WebErrorStatus;
  switch (status) {
    case certificate_common_name_is_incorrect:
    case certificate_expired:
    case certificate_revoked:
    case certificate_is_invalid:
    case server_unreachable:
    case timeout:
    case error_http_invalid_server_response:
    case connection_aborted:
    case connection_reset:
    case disconnected:
    case cannot_connect:
    case host_name_not_resolved:
      return true;
    case unknown:
    case client_certificate_contains_errors:
    case operation_canceled:
      return false;
  }
  return false;
}

bool is_gateway_failure(int http_status) {
  return http_status == 502 || http_status == 503 || http_status == 504;
}

}  // namespace

std::string offline_address(std::string_view origin) {
  std::string address(kAssetOrigin);
  address += "/offline.html#";
  address += origin;
  return address;
}

std::vector<std::string> offline_page_files() {
  return {"/offline.html", "/offline.js", "/style.css", "/icon.png"};
}

bool wants_offline_page(const shell::LoadOutcome& outcome) {
  // Looked at apart from success: a 503 brings the offline page even when the load itself counts
  // as successful.
  if (is_gateway_failure(outcome.http_status)) {
    return true;
  }
  return !outcome.success && is_unreachable(outcome.web_error_status);
}

OfflinePageGate::OfflinePageGate(std::string_view origin) : address_(offline_address(origin)) {}

bool OfflinePageGate::wants_offline_page(const shell::LoadOutcome& outcome) {
  const bool wanted = window_rules::wants_offline_page(outcome);
  // Once set, it stays set: a later outcome that wants no offline page does not take back a
  // permission still unused.
  sent_ = sent_ || wanted;
  return wanted;
}

bool OfflinePageGate::admits(const url::Url& address) {
  const auto own = url::parse(address_);
  // Both sides are compared in the parser's serialised form, fragment included, so the offline
  // page naming another server is refused. A refusal leaves sent_ as it was.
  if (!sent_ || !own || address.href() != own->href()) {
    return false;
  }
  sent_ = false;
  return true;
}

}  // namespace verdanta::window_rules
