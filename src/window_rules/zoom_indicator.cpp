#include "window_rules/zoom_indicator.hpp"

#include "window_rules/zoom_level.hpp"

namespace verdanta::window_rules {

std::optional<std::string> zoom_indicator_text(int percent) {
  if (percent == kNormalZoom) {
    return std::nullopt;
  }
  // A no-break space keeps the number with its sign.
  return std::to_string(percent) + "\u00A0%";
}

}  // namespace verdanta::window_rules
