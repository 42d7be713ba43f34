/*
 * Compares only the parsed scheme and host, so port and path make no difference, and an address
 * without a host never matches.
 */
#include "windows/asset_address.hpp"

#include "base/asset_origin.hpp"

namespace verdanta::windows {

bool is_asset_address(const url::Url& address) {
  return address.scheme == kAssetScheme && address.host == kAssetHost;
}

}  // namespace verdanta::windows
