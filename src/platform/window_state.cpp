/*
 * Keeps window geometries in memory, loaded once from a file and written back in full on each
 * change, and fits a geometry into a screen area. An empty path turns storage off: nothing is
 * loaded, lookups find nothing and remembering does nothing.
 */
#include "platform/window_state.hpp"

#include <algorithm>
#include <iostream>
#include <system_error>

#include "platform/read_file.hpp"
#include "platform/replace_file.hpp"

namespace verdanta::platform {

WindowStateFile::WindowStateFile(std::filesystem::path path) : path_(std::move(path)) {
  if (!path_.empty()) {
    // A file that cannot be read, or is no file of ours, restores nothing.
    const auto text = read_file(path_, kWindowStateLimit);
    // Both a failed read and a missing file end up as empty text.
    states_ = read_window_states(text && text.value() ? std::string_view(**text) : "");
  }
}

std::optional<WindowGeometry> WindowStateFile::find(const std::string& label) const {
  auto entry = states_.find(label);
  if (entry == states_.end()) {
    return std::nullopt;
  }
  return entry->second;
}

void WindowStateFile::remember(const std::string& label, const WindowGeometry& geometry) {
  if (path_.empty()) {
    return;
  }
  // Memory is updated first, so find returns the new geometry even if the write fails.
  states_[label] = geometry;
  std::error_code ignored;  // a folder that cannot be made fails the write below
  std::filesystem::create_directories(path_.parent_path(), ignored);
  auto temporary = path_;
  temporary += ".tmp";
  if (auto written = platform::replace_file(temporary, path_, write_window_states(states_));
      !written) {
    std::cerr << "Fensterzustand konnte nicht gespeichert werden: " << written.error() << '\n';
  }
}

WindowGeometry fit_into(const WindowGeometry& geometry, const ScreenArea& area) {
  if (area.width <= 0 || area.height <= 0) {
    return geometry;
  }
  WindowGeometry fitted = geometry;
  // Shrinking comes first so that clamp's upper bound cannot fall below its lower one. In an area
  // from 0 to 1920, a window 800 wide at x 1800 moves to 1120.
  fitted.width = std::min(geometry.width, area.width);
  fitted.height = std::min(geometry.height, area.height);
  fitted.x = std::clamp(geometry.x, area.x, area.x + area.width - fitted.width);
  fitted.y = std::clamp(geometry.y, area.y, area.y + area.height - fitted.height);
  return fitted;
}

}  // namespace verdanta::platform
