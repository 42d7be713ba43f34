#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace verdanta::shell::gtk {

// Where and how large a window was when it was last closed.
struct WindowGeometry {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool maximized = false;
  bool operator==(const WindowGeometry&) const = default;
};

// The window-state file: one geometry per window label. A missing or damaged file counts as
// empty; remembering is best effort and never stops a window from opening or closing.
class WindowStateFile {
 public:
  explicit WindowStateFile(std::filesystem::path path) : path_(std::move(path)) {}

  std::optional<WindowGeometry> find(const std::string& label) const;
  // Rewrites the whole file through a temporary file beside it; failures go to stderr.
  void remember(const std::string& label, const WindowGeometry& geometry) const;

 private:
  std::filesystem::path path_;
};

}  // namespace verdanta::shell::gtk
