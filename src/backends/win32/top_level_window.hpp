#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "shell/shell.hpp"

namespace verdanta::shell::win32 {

// A top-level Win32 window of the shell: title, menu bar, inner and minimum sizes in logical
// pixels (per-monitor DPI aware), title-bar colours. Lives on the UI thread that made it.
class TopLevelWindow {
 public:
  struct Handlers {
    std::function<void(const std::string& item_id)> on_menu;
    // With it, the window menu (Alt+Space, or a right click on the caption) offers
    // "Berechtigungen der Website…", greyed while `has_site_decisions` says there are none.
    std::function<void()> on_site_permissions;
    std::function<bool()> has_site_decisions;
    std::function<void(const RECT& client)> on_resize;
    // The window got the keyboard focus (shown, activated, or given it): it belongs in the view.
    std::function<void()> on_focus;
    // The window has moved on the screen.
    std::function<void()> on_move;
    // While the window still exists, just before it goes.
    std::function<void(HWND window)> on_destroying;
    std::function<void()> on_destroyed;
  };

  // Makes the window hidden; fails with the system's text.
  static Result<std::unique_ptr<TopLevelWindow>> create(const WindowSettings& settings,
                                                        Handlers handlers);
  ~TopLevelWindow();
  TopLevelWindow(const TopLevelWindow&) = delete;
  TopLevelWindow& operator=(const TopLevelWindow&) = delete;

  HWND handle() const { return window_; }
  void set_title(std::string_view title);
  // Caption and border in `color` with white caption text; nullopt gives the system's colours
  // back. Systems that do not know these attributes keep their own.
  void set_title_bar_color(std::optional<Rgb> color);
  // Unminimises, shows and focuses, each on its own.
  void show();
  // The same request as a click on the close button.
  void request_close();
  // Runs `placing`, which gives the window a remembered placement: a change of DPI that the
  // move brings keeps the remembered size instead of taking the system's suggestion.
  void place(const std::function<void(HWND window)>& placing);

 private:
  TopLevelWindow(const WindowSettings& settings, Handlers handlers);
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT handle_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  // The outer size that gives an inner size in logical pixels at the window's DPI.
  SIZE outer_size(int logical_width, int logical_height) const;

  HWND window_ = nullptr;
  int min_width_;
  int min_height_;
  std::vector<std::string> menu_item_ids_;
  Handlers handlers_;
  bool placing_ = false;
};

}  // namespace verdanta::shell::win32
