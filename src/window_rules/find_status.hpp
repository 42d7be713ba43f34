#pragma once

#include <string>

namespace verdanta::window_rules {

// The most matches the find bar counts; beyond it, it only says that there are more.
inline constexpr unsigned kMaxCountedMatches = 1000;

// What the find bar says about the matches of a search text: "Keine Treffer", "1 Treffer",
// "7 Treffer", "Mehr als 1000 Treffer".
std::string find_status(unsigned matches);

}  // namespace verdanta::window_rules
