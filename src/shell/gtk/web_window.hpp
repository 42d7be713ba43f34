#pragma once

#include <functional>
#include <optional>
#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "shell/gtk/asset_scheme.hpp"
#include "shell/gtk/gtk_shell.hpp"
#include "shell/gtk/window_state.hpp"

namespace verdanta::shell::gtk {

// What a window needs from the shell that owns it. Everything is called on the UI thread.
struct WindowEnvironment {
  Shell& shell;
  AssetScheme& assets;
  WindowStateFile& window_state;
  const BridgeHandler& bridge_handler;
  bool automation;
  std::function<void(GtkWidget* popup)> on_popup;
  std::function<void(const std::string& label)> on_destroyed;
  // The view an automation session drives: the one with the command bridge, if open.
  std::function<WebKitWebView*()> automation_view;
};

// One labelled top-level window: a header bar, an optional menu bar and one web view with its
// own web context and browser-data folder. Lives until its GtkWindow is destroyed, then tells
// the environment and deletes itself. Used on the UI thread only.
class WebWindow {
 public:
  static Result<WebWindow*> open(const WindowSettings& settings, WindowEnvironment environment);

  // Shows and raises the window; with the activation token of a later start, if there is one.
  void show(const std::optional<std::string>& activation_token);
  void set_title(std::string_view title);
  void set_title_bar_color(std::optional<Rgb> color);

  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  bool has_bridge = false;
  std::optional<std::string> offline_address;
  std::function<bool(const LoadOutcome&)> wants_offline_page;

 private:
  WebWindow(const WindowSettings& settings, WindowEnvironment environment);
  ~WebWindow();

  static void on_destroy(GtkWidget*, gpointer self);
  static gboolean on_configure(GtkWidget*, GdkEventConfigure*, gpointer self);
  static gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);
  static void on_address_changed(WebKitWebView* view, GParamSpec*, gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error,
                                 gpointer self);
  static gboolean on_load_failed_tls(WebKitWebView*, gchar* uri, GTlsCertificate*,
                                     GTlsCertificateFlags flags, gpointer self);
  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer self);
  static void on_close(WebKitWebView*, gpointer self);
  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session,
                                    gpointer self);

  void build(const WindowSettings& settings);
  void restore_geometry(int inner_width, int inner_height);
  // Takes the window's current size, and its place where the windowing system tells it.
  void read_geometry();
  // Loads the offline address instead when the outcome calls for it; true when it did.
  bool redirect_if_offline(const LoadOutcome& outcome);
  gboolean refuse_before_loading(WebKitNavigationPolicyDecision* decision);
  bool refuses_failed_load(const std::string& address);

  std::string label_;
  std::optional<std::string> server_origin_;  // nothing for the selection window
  WindowEnvironment environment_;
  WindowHooks hooks_;
  GtkWidget* header_bar_ = nullptr;
  GtkWidget* menu_bar_ = nullptr;
  GtkCssProvider* title_bar_css_ = nullptr;
  std::string refused_address_;  // the last top-level load the fence refused
  WindowGeometry geometry_;
  bool geometry_seen_ = false;
};

}  // namespace verdanta::shell::gtk
