#pragma once

#include <optional>
#include <string>

namespace verdanta::window_rules {

// What the title bar says about a page zoom, such as "110 %"; nothing at the normal size, which
// needs no mention.
std::optional<std::string> zoom_indicator_text(int percent);

// The indicator's tooltip: what a click on it does, and its key.
inline constexpr auto kZoomIndicatorTooltip = "Originalgröße (Strg+0)";

}  // namespace verdanta::window_rules
