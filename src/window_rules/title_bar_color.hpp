#pragma once

#include <optional>
#include <string_view>

#include "shell/shell.hpp"

namespace verdanta::window_rules {

// The title-bar colour of a profile colour name; nullopt for any other name (exact,
// case-sensitive), which keeps the system's title bar.
std::optional<shell::Rgb> title_bar_color(std::string_view color_name);

}  // namespace verdanta::window_rules
