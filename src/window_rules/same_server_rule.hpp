#pragma once

#include <string_view>

#include "url/url.hpp"

namespace verdanta::window_rules {

// Whether an address may be shown inside the server window of `origin`: every address whose
// origin serialises to exactly `origin` (for blob: addresses, the origin of the address inside
// them), and of the about: pages only about:blank and about:srcdoc. The same host over http, on
// another port or as a sub-domain is another server.
bool is_same_server(const url::Url& address, std::string_view origin);

}  // namespace verdanta::window_rules
