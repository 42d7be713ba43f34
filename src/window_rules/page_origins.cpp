/*
 * Judges by parsed origin whether an address, a frame or a whole page belongs to a server.
 */
#include "window_rules/page_origins.hpp"

#include "url/url.hpp"

namespace verdanta::window_rules {

bool is_of_server(std::string_view address, std::string_view origin) {
  const auto parsed = url::parse(address);
  return parsed && parsed->scheme != "about" && parsed->origin() == origin;
}

bool is_foreign_frame(std::string_view address, std::string_view origin) {
  const auto parsed = url::parse(address);
  // Not the opposite of is_of_server: an about: address is neither, while one that does not parse
  // counts as foreign.
  return !parsed || (parsed->scheme != "about" && parsed->origin() != origin);
}

bool is_server_document(const ShownPage& page, std::string_view origin) {
  return !page.foreign_frame_loaded && is_of_server(page.address, origin);
}

}  // namespace verdanta::window_rules
