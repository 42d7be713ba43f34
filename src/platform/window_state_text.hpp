#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace verdanta::platform {

// Where and how large a window was when it was last closed.
struct WindowGeometry {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool maximized = false;
  bool operator==(const WindowGeometry&) const = default;
};

// The remembered geometry of each window, by window label.
using WindowStates = std::map<std::string, WindowGeometry, std::less<>>;

// A window-state file larger than this is not read at all: a few dozen bytes per window label.
inline constexpr std::size_t kWindowStateLimit = 256 * 1024;

// Reads the window-state file's text: one JSON object whose members are window labels, each an
// object with the integers `x`, `y`, `width`, `height` and the boolean `maximized`. An entry
// that is not exactly that (a missing, repeated, unknown or mistyped member, a size that is not
// positive, a number beyond a million, a label longer than 100 bytes or given twice) is left
// out; the others are kept. Text beyond kWindowStateLimit, nested deeper than an entry, or not
// JSON at all yields nothing. Pure: no files, no toolkit.
WindowStates read_window_states(std::string_view text);

// The file's text for `states`, as read_window_states reads it.
std::string write_window_states(const WindowStates& states);

}  // namespace verdanta::platform
