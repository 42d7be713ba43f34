/*
 * Builds an error by putting a fixed German sentence before the given cause.
 */
#include "windows/window_failure.hpp"

#include <string>

namespace verdanta::windows {

Error window_failure(std::string_view cause) {
  return fail("Das Fenster konnte nicht geöffnet werden: " + std::string(cause));
}

}  // namespace verdanta::windows
