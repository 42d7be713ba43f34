#include "windows/offline_page.hpp"

#include "base/asset_origin.hpp"

namespace verdanta::windows {

namespace {

// Error statuses that mean the server could not be reached or not be trusted: 1 common name
// incorrect, 2 expired, 4 revoked, 5 invalid certificate, 6 unreachable, 7 timeout, 8 invalid
// response, 9 aborted, 10 reset, 11 disconnected, 12 cannot connect, 13 host not resolved.
// 3 (client certificate) and 14 (cancelled) are left to the engine.
bool is_unreachable(int web_error_status) {
  switch (web_error_status) {
    case 1:
    case 2:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
      return true;
    default:
      return false;
  }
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
  if (is_gateway_failure(outcome.http_status)) {
    return true;
  }
  return !outcome.success && is_unreachable(outcome.web_error_status);
}

}  // namespace verdanta::windows
