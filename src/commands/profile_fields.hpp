#pragma once

#include <string>
#include <string_view>

#include "base/result.hpp"

namespace verdanta::commands {

// The longest name a profile keeps, in characters.
inline constexpr std::size_t kProfileNameLimit = 40;

// Checks a typed profile name and colour; yields the cleaned name. The name is judged first, so
// an empty name with an unknown colour gets the name's sentence.
Result<std::string> validate_name_and_color(std::string_view name, std::string_view color);

}  // namespace verdanta::commands
