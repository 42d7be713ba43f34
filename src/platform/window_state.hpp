#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/window_state_text.hpp"

namespace verdanta::platform {

// The window-state file: one geometry per window label. It is read once, when this is made; a
// missing, oversized or damaged file counts as empty, and only its well-formed entries count.
// Remembering rewrites the file (owner-only) and is best effort: it never stops a window from
// opening or closing. Used on the UI thread only.
class WindowStateFile {
 public:
  explicit WindowStateFile(std::filesystem::path path);

  std::optional<WindowGeometry> find(const std::string& label) const;
  // Rewrites the whole file through a temporary file beside it; failures go to stderr.
  void remember(const std::string& label, const WindowGeometry& geometry);

 private:
  std::filesystem::path path_;
  WindowStates states_;
};

// A monitor's work area: the part of the screen that panels and docks leave to windows.
struct ScreenArea {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// The remembered geometry made to fit the work area: no larger than it, and moved into it.
WindowGeometry fit_into(const WindowGeometry& geometry, const ScreenArea& area);

}  // namespace verdanta::platform
