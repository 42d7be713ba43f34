#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

// The small set of operations the portable core needs from a desktop web-view shell. The GTK
// shell implements it for Linux; a fake implements it for tests; a Win32 shell could too.
namespace verdanta::shell {

// How a top-level load ended, in the engine-neutral terms of the offline decision: the error
// status codes are those of the offline decision table (0 = unknown, 1..13 network and
// certificate failures, 14 = cancelled), http_status is 0 when no response was seen.
struct LoadOutcome {
  bool success = false;
  int web_error_status = 0;
  int http_status = 0;
};

struct MenuItem {
  std::string id;
  std::string label;
};

struct Menu {
  std::string title;
  std::vector<MenuItem> items;
};

// What the shell knows about a navigation it asks a hook about.
struct Navigation {
  std::string address;
  // Started by the user with a click or a key; a server redirect keeps the flag of its start.
  bool user_gesture = false;
  // The load of the window's own page, or a new window. False when it may be an iframe's load,
  // which must never reach anything outside the window. The engine names no frame for an
  // address that never loads into one (mailto:, tel:); such a load counts as the window's own
  // only when the user started it.
  bool top_level = false;
};

// Hooks run on the UI thread and must return quickly. An empty hook means the engine's default.
// A window's hooks are shared by every popup it opens, which the shell fences the same way.
struct WindowHooks {
  // Top-level navigations, and loads the engine cannot place in a frame; false refuses the
  // navigation and the page stays.
  std::function<bool(const Navigation& navigation)> allow_navigation;
  // window.open and target links; false refuses the new window.
  std::function<bool(const Navigation& navigation)> allow_new_window;
  std::function<void(const std::string& label, const std::string& item_id)> on_menu;
  // The title of a desktop notification that the window's pages or downloads send, from the
  // title they give; empty keeps that title.
  std::function<std::string(std::string_view title)> notice_title;
};

struct WindowSettings {
  std::string label;
  std::string title;
  std::string address;  // the page loaded first
  int width = 0;        // inner size and minimum inner size, logical pixels
  int height = 0;
  int min_width = 0;
  int min_height = 0;
  std::filesystem::path data_folder;  // the web view's own browser data, never shared
  std::optional<Menu> menu;
  bool command_bridge = false;  // only the selection window gets the bridge
  // The asset paths the window's web view may load; nullopt serves every embedded file.
  std::optional<std::vector<std::string>> asset_paths;
  WindowHooks hooks;
};

struct Rgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  bool operator==(const Rgb&) const = default;
};

// Every window operation is carried out on the UI thread. Called from a worker thread, it waits
// until the UI thread has done it; calling a waiting operation from the UI thread itself runs it
// directly. Windows are found by label; there is at most one window per label.
class Shell {
 public:
  virtual ~Shell() = default;

  virtual bool has_window(std::string_view label) = 0;
  // Fails with the shell's own error text.
  virtual Result<void> create_window(const WindowSettings& settings) = 0;
  // Unminimise, show and focus, each on its own; failures are ignored.
  virtual void show_window(std::string_view label) = 0;
  // Title and title-bar colour apply to the window and to every popup it has opened.
  virtual void set_title(std::string_view label, std::string_view title) = 0;
  // nullopt restores the default title bar.
  virtual void set_title_bar_color(std::string_view label, std::optional<Rgb> color) = 0;
  // The same request as the user's click on the close button.
  virtual void request_close(std::string_view label) = 0;
  // Destroys at once, with every popup it has opened; no handler can refuse.
  virtual void destroy_window(std::string_view label) = 0;
  // Hands a script to the window's web view; fails when there is no such window.
  virtual Result<void> evaluate_script(std::string_view label, std::string_view script) = 0;
  // The address of the page the window's web view shows now.
  virtual std::optional<std::string> current_address(std::string_view label) = 0;
  // After each finished top-level load of the window, `wants_offline_page` decides whether the
  // window loads `offline_address` instead. Fails when the request cannot be handed over.
  virtual Result<void> install_offline_redirect(
      std::string_view label, std::string offline_address,
      std::function<bool(const LoadOutcome&)> wants_offline_page) = 0;
  // Gives the address to the user's default application; fails with the system's text.
  virtual Result<void> open_in_default_application(const std::string& address) = 0;
  // Runs a task on the command runtime (a worker thread), never on the UI thread.
  virtual void spawn(std::function<void()> task) = 0;
};

}  // namespace verdanta::shell
