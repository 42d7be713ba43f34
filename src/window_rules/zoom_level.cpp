#include "window_rules/zoom_level.hpp"

#include <algorithm>
#include <array>
#include <charconv>

namespace verdanta::window_rules {

namespace {

constexpr std::array kSteps = {50, 67, 75, 80, 90, 100, 110, 125, 150, 175, 200, 250, 300};

// The longest step and a line end; longer text is refused before it is parsed.
constexpr std::size_t kMaxText = 4;

}  // namespace

int zoom_in(int percent) {
  const auto next = std::upper_bound(kSteps.begin(), kSteps.end(), percent);
  return next != kSteps.end() ? *next : kSteps.back();
}

int zoom_out(int percent) {
  const auto next = std::lower_bound(kSteps.begin(), kSteps.end(), percent);
  return next != kSteps.begin() ? *std::prev(next) : kSteps.front();
}

std::optional<int> read_zoom_level(std::string_view text) {
  if (text.size() > kMaxText) {
    return std::nullopt;
  }
  if (text.ends_with('\n')) {
    text.remove_suffix(1);
  }
  // One spelling per value: no sign, no leading zero.
  if (text.empty() || text.front() == '0' ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  int percent = 0;
  std::from_chars(text.data(), text.data() + text.size(), percent);
  if (std::find(kSteps.begin(), kSteps.end(), percent) == kSteps.end()) {
    return std::nullopt;
  }
  return percent;
}

std::string zoom_level_text(int percent) {
  return std::to_string(percent) + "\n";
}

}  // namespace verdanta::window_rules
