/*
 * Lets about: and blob: addresses pass uncompared; any other address needs exactly the given
 * origin.
 */
#include "windows/same_server_rule.hpp"

namespace verdanta::windows {

bool is_same_server(const url::Url& address, std::string_view origin) {
  if (address.scheme == "about" || address.scheme == "blob") {
    return true;
  }
  return address.origin() == origin;
}

}  // namespace verdanta::windows
