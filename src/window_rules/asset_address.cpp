/*
 * Compares parsed URLs exactly; the offline page also needs its exact path, while query and
 * fragment are ignored.
 */
#include "window_rules/asset_address.hpp"

#include "base/asset_origin.hpp"

namespace verdanta::window_rules {

bool is_asset_address(const url::Url& address) {
  return address.scheme == kAssetScheme && address.host == kAssetHost;
}

bool is_offline_page(const url::Url& address) {
  return is_asset_address(address) && address.path == "/offline.html";
}

}  // namespace verdanta::window_rules
