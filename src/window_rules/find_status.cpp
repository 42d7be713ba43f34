#include "window_rules/find_status.hpp"

namespace verdanta::window_rules {

std::string find_status(unsigned matches) {
  if (matches == 0) {
    return "Keine Treffer";
  }
  if (matches > kMaxCountedMatches) {
    return "Mehr als " + std::to_string(kMaxCountedMatches) + " Treffer";
  }
  return std::to_string(matches) + " Treffer";
}

}  // namespace verdanta::window_rules
