#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "shell/gtk/asset_scheme.hpp"
#include "shell/gtk/gtk_shell.hpp"
#include "shell/gtk/view_fence.hpp"
#include "shell/gtk/window_state.hpp"

namespace verdanta::shell::gtk {

// What a window needs from the shell that owns it. Everything is called on the UI thread.
struct WindowEnvironment {
  Shell& shell;
  AssetScheme& assets;
  WindowStateFile& window_state;
  const BridgeHandler& bridge_handler;
  bool automation;
  std::function<void(const std::string& label)> on_destroyed;
  // The view an automation session drives: the one with the command bridge, if open.
  std::function<WebKitWebView*()> automation_view;
};

// One labelled top-level window: a header bar, an optional menu bar and one web view with its
// own web context and browser-data folder, and the popups its page opens, which share its web
// context, its rules, its title and its title-bar colour. Lives until its GtkWindow is
// destroyed, then destroys its popups, tells the environment and deletes itself. Used on the UI
// thread only.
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

  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  bool has_bridge = false;

 private:
  WebWindow(const WindowSettings& settings, WindowEnvironment environment);
  ~WebWindow();

  static void on_destroy(GtkWidget*, gpointer self);
  static gboolean on_configure(GtkWidget*, GdkEventConfigure*, gpointer self);
  static gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer self);
  static void on_close(WebKitWebView*, gpointer self);
  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session,
                                    gpointer self);

  void build(const WindowSettings& settings);
  void restore_geometry(int inner_width, int inner_height);
  // Takes the window's current size, and its place where the windowing system tells it.
  void read_geometry();
  WebKitWebView* open_popup(WebKitWebView* opener, ViewStart start);
  PopupHost popup_host();

  // Owned
  std::string label_;
  std::optional<std::string> server_origin_;  // nothing for the selection window
  WindowEnvironment environment_;
  std::shared_ptr<FenceRules> rules_;
  GtkCssProvider* title_bar_css_ = nullptr;
  WindowGeometry geometry_;
  bool geometry_seen_ = false;
  std::string title_;
  std::set<GtkWidget*> popups_;  // their top-level windows, destroyed with this one

  // Borrowed: widgets that the GtkWindow owns
  GtkWidget* header_bar_ = nullptr;
  GtkWidget* menu_bar_ = nullptr;
};

}  // namespace verdanta::shell::gtk
