#pragma once

#include <string>
#include <string_view>

namespace verdanta::window_rules {

// The text of an origin after its scheme separator: host and port, as the origin holds them.
std::string_view host_part(std::string_view origin);

// "<name> – <host part> · Verdanta", where the host part is the origin's text after its scheme
// separator (host and port, as the origin holds them).
std::string server_window_title(std::string_view profile_name, std::string_view origin);

// "Anmeldung bei <host>" for a sign-in site's origin, named as the permission bar names one: the
// title while the window shows that site, so that the user sees where a password goes.
std::string sign_in_window_title(std::string_view origin);

}  // namespace verdanta::window_rules
