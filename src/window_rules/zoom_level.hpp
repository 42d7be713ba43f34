#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace verdanta::window_rules {

// A page zoom in whole percent, always one of the fixed steps between 50 and 300.
inline constexpr int kNormalZoom = 100;

// The next step up or down from `percent`; the ends stay where they are.
int zoom_in(int percent);
int zoom_out(int percent);

// The remembered zoom of a profile, as its file holds it: the percent in decimal digits and an
// optional line end. Anything else (other bytes, a value off the steps, a long file) is no
// zoom at all, and the page shows at its normal size.
std::optional<int> read_zoom_level(std::string_view text);
// What is read of the file at most; its text never comes near it.
inline constexpr std::size_t kZoomLevelFileLimit = 64;
std::string zoom_level_text(int percent);

}  // namespace verdanta::window_rules
