#pragma once

#include "url/url.hpp"

namespace verdanta::window_rules {

// Whether an address lies on the asset origin. The scheme is compared as well as the host, so a
// network page whose host happens to be the asset host never counts as one of our pages.
bool is_asset_address(const url::Url& address);

// Whether an address is the embedded offline page, whatever server its fragment names.
bool is_offline_page(const url::Url& address);

}  // namespace verdanta::window_rules
