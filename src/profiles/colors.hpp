#pragma once

#include <array>
#include <string_view>

namespace verdanta::profiles {

inline constexpr std::array<std::string_view, 6> kColorNames = {"blue",   "green",  "red",
                                                                "violet", "orange", "slate"};

// The colour wherever none is given.
inline constexpr std::string_view kDefaultColor = "blue";

// One of the six colour names, byte for byte (no other case, no blanks).
bool is_known_color(std::string_view name);

}  // namespace verdanta::profiles
