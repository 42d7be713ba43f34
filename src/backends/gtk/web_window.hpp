#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "backends/gtk/asset_scheme.hpp"
#include "backends/gtk/gtk_shell.hpp"
#include "backends/gtk/launcher_entry.hpp"
#include "backends/gtk/reconnect_signals.hpp"
#include "platform/window_state.hpp"

namespace verdanta::shell::gtk {

// What a window needs from the shell that owns it. Everything is called on the UI thread.
struct WindowEnvironment {
  Shell& shell;
  AssetScheme& assets;
  platform::WindowStateFile& window_state;
  const BridgeHandler& bridge_handler;
  bool automation;
  std::function<void(const std::string& label)> on_destroyed;
  // The view an automation session drives: the one with the command bridge, if open.
  std::function<WebKitWebView*()> automation_view;
  LauncherEntry& launcher;
  ReconnectSignals& reconnect_signals;
};

// One labelled top-level window: a header bar, an optional menu bar and one web view with its
// own web context and browser-data folder, and the popups its page opens, which share its web
// context, its rules, its title and its title-bar colour. Lives until its GtkWindow is
// destroyed, then destroys its popups, tells the environment and deletes itself. Used on the UI
// thread only. Its state and its aspects (chrome, offline redirect, popups, automation) are in
// web_window_private.hpp.
class WebWindow {
 public:
  static Result<WebWindow*> open(const WindowSettings& settings, WindowEnvironment environment);

  // Shows and raises the window; with the activation token of a later start, if there is one.
  void show(const std::optional<std::string>& activation_token);
  void set_title(std::string_view title);
  void set_title_bar_color(std::optional<Rgb> color);
  // After each finished top-level load of the window or a popup, `wants_offline_page` decides
  // whether that view loads `offline_address` instead.
  void set_offline_redirect(std::string offline_address,
                            std::function<bool(const LoadOutcome&)> wants_offline_page);

  GtkWidget* window();
  WebKitWebView* view();
  bool has_bridge() const;

 protected:
  WebWindow() = default;
  ~WebWindow() = default;
  WebWindow(const WebWindow&) = delete;
  WebWindow& operator=(const WebWindow&) = delete;
};

}  // namespace verdanta::shell::gtk
