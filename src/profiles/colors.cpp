/*
 * Looks a name up by linear search in the fixed colour list.
 */
#include "profiles/colors.hpp"

#include <algorithm>

namespace verdanta::profiles {

bool is_known_color(std::string_view name) {
  return std::find(kColorNames.begin(), kColorNames.end(), name) != kColorNames.end();
}

}  // namespace verdanta::profiles
