#include "window_rules/server_window_title.hpp"

#include "window_rules/site_permissions.hpp"

namespace verdanta::window_rules {

// The text after the first "://" and before a second one; an origin without "://" is taken
// whole. Saved origins are always "https://host[:port]", but the title must never fail.
std::string_view host_part(std::string_view origin) {
  constexpr std::string_view kSeparator = "://";
  const auto start = origin.find(kSeparator);
  if (start == std::string_view::npos) {
    return origin;
  }
  const auto rest = origin.substr(start + kSeparator.size());
  return rest.substr(0, rest.find(kSeparator));
}

std::string server_window_title(std::string_view profile_name, std::string_view origin) {
  std::string title(profile_name);
  title += " \u2013 ";
  title += host_part(origin);
  title += " \u00b7 Verdanta";
  return title;
}

std::string sign_in_window_title(std::string_view origin) {
  return "Anmeldung bei " + asking_origin(origin);
}

}  // namespace verdanta::window_rules
