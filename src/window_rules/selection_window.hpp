#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "shell/shell.hpp"

namespace verdanta::window_rules {

inline constexpr std::string_view kSelectionWindowLabel = "selector";

// The settings the selection window is created with; its browser data lies in
// `<data_folder>/selector`.
shell::WindowSettings selection_window_settings(const std::filesystem::path& data_folder);

// The selection window stays on our own pages: a top-level navigation is allowed only onto the
// asset origin. Everything else is refused silently.
bool selection_window_allows(const std::string& address);

// Brings the selection window forward, or creates it when there is none. Waits for the UI
// thread when called from another thread.
Result<void> show_selection_window(shell::Shell& shell, const std::filesystem::path& data_folder);

// Shows the selection window from a task on the command runtime and returns at once; for the UI
// thread (a menu item, a second start), which must not wait for itself. A failure is written to
// the standard error stream.
void show_selection_window_later(shell::Shell& shell, std::filesystem::path data_folder);

}  // namespace verdanta::window_rules
