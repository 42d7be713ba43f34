#include "window_rules/title_bar_color.hpp"

#include <array>
#include <utility>

namespace verdanta::window_rules {

namespace {

// The same six values are the swatches of the selection page.
constexpr std::array<std::pair<std::string_view, shell::Rgb>, 6> kColors{{
    {"blue", {29, 78, 216}},
    {"green", {22, 101, 52}},
    {"red", {153, 27, 27}},
    {"violet", {91, 33, 182}},
    {"orange", {154, 52, 18}},
    {"slate", {51, 65, 85}},
}};

}  // namespace

std::optional<shell::Rgb> title_bar_color(std::string_view color_name) {
  for (const auto& [name, rgb] : kColors) {
    if (name == color_name) {
      return rgb;
    }
  }
  return std::nullopt;
}

}  // namespace verdanta::window_rules
