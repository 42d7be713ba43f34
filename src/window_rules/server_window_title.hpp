#pragma once

#include <string>
#include <string_view>

namespace verdanta::window_rules {

// The text of an origin after its scheme separator: host and port, as the origin holds them.
std::string_view host_part(std::string_view origin);

// "<name> – <host part> · Verdanta", where the host part is the origin's text after its scheme
// separator (host and port, as the origin holds them).
std::string server_window_title(std::string_view profile_name, std::string_view origin);

}  // namespace verdanta::window_rules
