#include "windows/server_window_fence.hpp"

#include "check/url.hpp"
#include "windows/asset_address.hpp"
#include "windows/external_opening.hpp"
#include "windows/same_server_rule.hpp"

namespace verdanta::windows {

namespace {

// The offline redirect and the retry link on the offline page need this one page of ours;
// every other page of the asset origin is foreign to a server window.
bool is_offline_page(const url::Url& address) {
  return is_asset_address(address) && address.path == "/offline.html";
}

// An address that does not parse is refused and goes nowhere: there is no scheme to judge.
bool allow_or_open_externally(shell::Shell& shell, std::string_view origin,
                              const std::string& address, bool offline_page_allowed) {
  const auto parsed = url::parse(address);
  if (!parsed) {
    return false;
  }
  if (is_same_server(*parsed, origin) || (offline_page_allowed && is_offline_page(*parsed))) {
    return true;
  }
  open_externally(shell, *parsed);
  return false;
}

}  // namespace

bool allow_server_navigation(shell::Shell& shell, std::string_view origin,
                             const std::string& address) {
  return allow_or_open_externally(shell, origin, address, true);
}

bool allow_server_new_window(shell::Shell& shell, std::string_view origin,
                             const std::string& address) {
  return allow_or_open_externally(shell, origin, address, false);
}

}  // namespace verdanta::windows
