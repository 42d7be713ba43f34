#include "window_rules/same_server_rule.hpp"

namespace verdanta::window_rules {

bool is_same_server(const url::Url& address, std::string_view origin) {
  // The two documents a page makes from itself; any other about: page is the engine's own.
  if (address.scheme == "about") {
    return address.path == "blank" || address.path == "srcdoc";
  }
  return address.origin() == origin;
}

}  // namespace verdanta::window_rules
