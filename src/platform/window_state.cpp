/*
 * Keeps window geometries in a map backed by a file, and fits a geometry to a screen area. The
 * constructor fills the map, find answers from it alone, and remember changes it before writing
 * all of it out. With an empty path nothing is loaded or remembered.
 */
#include "platform/window_state.hpp"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <system_error>

#include "platform/replace_file.hpp"

namespace verdanta::platform {
namespace {

// The file's text, read no further than one byte past the limit, so that an oversized file is
// recognised without being read whole.
std::string read_capped(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string text(kWindowStateLimit + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A file that cannot be opened gives a count of 0 and thus an empty text.
  text.resize(static_cast<std::size_t>(in.gcount()));
  return text;
}

}  // namespace

WindowStateFile::WindowStateFile(std::filesystem::path path) : path_(std::move(path)) {
  if (!path_.empty()) {
    states_ = read_window_states(read_capped(path_));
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
  fitted.width = std::min(geometry.width, area.width);
  fitted.height = std::min(geometry.height, area.height);
  // The size is cut first, so the upper bound cannot fall below the lower one, as std::clamp
  // requires. In an area from 0 with width 1920, a window 800 wide at x 1500 moves to 1120.
  fitted.x = std::clamp(geometry.x, area.x, area.x + area.width - fitted.width);
  fitted.y = std::clamp(geometry.y, area.y, area.y + area.height - fitted.height);
  return fitted;
}

}  // namespace verdanta::platform
