#include "window_rules/asset_address.hpp"

#include "base/asset_origin.hpp"

namespace verdanta::window_rules {

bool is_asset_address(const url::Url& address) {
  return address.scheme == kAssetScheme && address.host == kAssetHost;
}

}  // namespace verdanta::window_rules
