#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "backends/gtk/view_fence.hpp"
#include "backends/gtk/web_window.hpp"
#include "platform/window_state.hpp"

namespace verdanta::shell::gtk {

// Where a window's views go when a top-level load has failed. One per window, shared by its own
// view and every popup, so that a redirect installed later reaches the popups too. UI thread only.
struct OfflineRule {
  std::optional<std::string> offline_address;
  std::function<bool(const LoadOutcome&)> wants_offline_page;
};

// The state of one WebWindow, declared once for all its aspect files.
struct WebWindowPrivate final : WebWindow {
  WebWindowPrivate(const WindowSettings& settings, WindowEnvironment environment);
  ~WebWindowPrivate();

  // Owned references
  std::string label;
  std::optional<std::string> server_origin;  // nothing for the selection window
  bool has_bridge = false;
  WindowEnvironment environment;
  std::shared_ptr<FenceRules> rules;     // shared with the fence of every popup
  std::shared_ptr<OfflineRule> offline;  // shared with every popup's redirect
  GtkCssProvider* title_bar_css = nullptr;
  platform::WindowGeometry geometry;
  bool geometry_seen = false;
  std::string title;
  std::string sign_in_title;    // shown instead of the title while the view shows a sign-in site
  std::int64_t unread = 0;      // shown in front of the title
  std::set<GtkWidget*> popups;  // their top-level windows, destroyed with this one

  // Borrowed references: the top-level window owns itself and everything inside it, and its
  // "destroy" deletes this state.
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  GtkWidget* header_bar = nullptr;
  GtkWidget* menu_bar = nullptr;
};

inline WebWindowPrivate& private_of(WebWindow& window) {
  return static_cast<WebWindowPrivate&>(window);
}

// web_window.cpp: life cycle. The engine's defaults for downloads, permissions and fullscreen
// are no policy: every view of a window, popups included, gets these guards and its fence.
void guard_view(WebWindowPrivate& self, WebKitWebView* view, ViewStart start);

// web_window_chrome.cpp: header bar, menu bar, title, title-bar colour, size and place.
void build_chrome(WebWindowPrivate& self, const WindowSettings& settings, GtkWidget* content);
void apply_title(WebWindowPrivate& self, std::string_view title);
// Shows the count of unread items in front of the title.
void apply_unread(WebWindowPrivate& self, std::int64_t count);
void apply_title_bar_color(WebWindowPrivate& self, std::optional<Rgb> color);
void restore_geometry(WebWindowPrivate& self, int inner_width, int inner_height);
void track_geometry(WebWindowPrivate& self);
// Writes the geometry to the window-state file as the window goes.
void remember_geometry(WebWindowPrivate& self);
// While `view` (the window's or a popup's) shows a sign-in site, its title bar names that site.
void show_sign_in_title(WebWindowPrivate& self, WebKitWebView* view);
// A popup's own top-level window, with a header bar like its window's.
GtkWidget* new_popup_frame(WebWindowPrivate& self);

// web_window_offline.cpp: after each finished top-level load of `view`, the rule decides whether
// it loads the offline page instead. Attach after the fence: a load the fence refuses ends there.
void attach_offline_redirect(WebKitWebView* view, std::shared_ptr<OfflineRule> rule);

// web_window_popups.cpp: the windows of popups, which share their opener's context and rules.
PopupHost popup_host(WebWindowPrivate& self);
void destroy_popups(WebWindowPrivate& self);

// web_window_automation.cpp: lets WebKitWebDriver drive the view with the command bridge.
void allow_automation(WebWindowPrivate& self, WebKitWebContext* context);
void end_automation(WebWindowPrivate& self, WebKitWebContext* context);

}  // namespace verdanta::shell::gtk
