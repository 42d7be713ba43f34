/*
 * Puts one fixed German sentence before the cause, so callers pass only the cause.
 */
#include "window_rules/window_failure.hpp"

#include <string>

namespace verdanta::window_rules {

Error window_failure(std::string_view cause) {
  return fail("Das Fenster konnte nicht geöffnet werden: " + std::string(cause));
}

}  // namespace verdanta::window_rules
