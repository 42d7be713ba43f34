#include "shell/gtk/web_window.hpp"

#include <gdk/gdkwayland.h>

#include <cstdio>
#include <system_error>

#include "base/config.hpp"
#include "shell/gtk/command_bridge.hpp"
#include "shell/gtk/context_menu.hpp"
#include "shell/gtk/download_consent.hpp"
#include "shell/gtk/download_list.hpp"
#include "shell/gtk/fullscreen_guard.hpp"
#include "shell/gtk/memory_settings.hpp"
#include "shell/gtk/permission_bar.hpp"
#include "shell/gtk/permission_requests.hpp"
#include "shell/gtk/spelling.hpp"
#include "shell/gtk/view_keys.hpp"
#include "shell/gtk/web_notifications.hpp"
#include "url/url.hpp"

namespace verdanta::shell::gtk {
namespace {

// Each coloured title bar gets a widget name of its own for its style rule.
int next_title_bar_number = 0;

std::string hex(Rgb color) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", color.red, color.green, color.blue);
  return text;
}

int natural_height(GtkWidget* widget) {
  if (widget == nullptr) {
    return 0;
  }
  int minimum = 0;
  int natural = 0;
  gtk_widget_get_preferred_height(widget, &minimum, &natural);
  return natural;
}

GtkWidget* build_menu_bar(const Menu& menu, const std::string& label, const WindowHooks& hooks) {
  struct Activation {
    std::string label;
    std::string item_id;
    std::function<void(const std::string&, const std::string&)> on_menu;
  };
  GtkWidget* bar = gtk_menu_bar_new();
  GtkWidget* top = gtk_menu_item_new_with_label(menu.title.c_str());
  GtkWidget* items = gtk_menu_new();
  for (const auto& item : menu.items) {
    GtkWidget* entry = gtk_menu_item_new_with_label(item.label.c_str());
    g_signal_connect_data(
        entry, "activate", G_CALLBACK(+[](GtkMenuItem*, gpointer data) {
          auto* activation = static_cast<Activation*>(data);
          if (activation->on_menu) {
            activation->on_menu(activation->label, activation->item_id);
          }
        }),
        new Activation{label, item.id, hooks.on_menu},
        [](gpointer data, GClosure*) { delete static_cast<Activation*>(data); }, GConnectFlags(0));
    gtk_menu_shell_append(GTK_MENU_SHELL(items), entry);
  }
  gtk_menu_item_set_submenu(GTK_MENU_ITEM(top), items);
  gtk_menu_shell_append(GTK_MENU_SHELL(bar), top);
  return bar;
}

// The engine's defaults for downloads, permissions and fullscreen are no policy: every view
// decides them itself, before any other handler of its responses is connected.
void guard_view(WebKitWebView* view, const std::optional<std::string>& server_origin) {
  attach_download_consent(view, server_origin);
  attach_permission_refusal(view);
  attach_fullscreen_guard(view, server_origin);
}

// A server window starts at its server; the selection window, with the bridge, has none.
std::optional<std::string> server_origin_of(const WindowSettings& settings) {
  const auto address = url::parse(settings.address);
  if (settings.command_bridge || !address) {
    return std::nullopt;
  }
  return address->origin();
}

}  // namespace

Result<WebWindow*> WebWindow::open(const WindowSettings& settings, WindowEnvironment environment) {
  std::error_code error;
  std::filesystem::create_directories(settings.data_folder, error);
  if (error) {
    return fail("Der Ordner für die Browserdaten konnte nicht angelegt werden: " + error.message());
  }
  auto* window = new WebWindow(settings, std::move(environment));
  window->build(settings);
  return window;
}

WebWindow::WebWindow(const WindowSettings& settings, WindowEnvironment environment)
    : label_(settings.label),
      server_origin_(server_origin_of(settings)),
      environment_(std::move(environment)),
      rules_(std::make_shared<FenceRules>()) {
  rules_->hooks = settings.hooks;
}

WebWindow::~WebWindow() {
  if (title_bar_css_ != nullptr) {
    gtk_style_context_remove_provider_for_screen(gdk_screen_get_default(),
                                                 GTK_STYLE_PROVIDER(title_bar_css_));
    g_object_unref(title_bar_css_);
  }
}

void WebWindow::build(const WindowSettings& settings) {
  has_bridge = settings.command_bridge;
  const auto folder = settings.data_folder;
  WebKitWebsiteDataManager* data =
      webkit_website_data_manager_new("base-data-directory", folder.c_str(), "base-cache-directory",
                                      (folder / "cache").c_str(), nullptr);
  // Local storage persists by itself; cookies only with a storage file.
  webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(data),
                                               (folder / "cookies.sqlite").c_str(),
                                               WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  WebKitWebContext* context = new_window_context(data, has_bridge);
  // Web processes run in the engine's bubblewrap sandbox: a page that breaks the engine still
  // cannot read the user's files.
  webkit_web_context_set_sandbox_enabled(context, TRUE);
  environment_.assets.register_in(context, settings.asset_paths);
  const bool automated = has_bridge && environment_.automation;
  if (automated) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), this);
  }
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                      "user-content-manager", content,
                                      "is-controlled-by-automation", automated, nullptr));
  if (has_bridge) {
    install_command_bridge(content, view, label_, environment_.shell, environment_.bridge_handler);
    enable_spell_checking_once_loaded(view);  // the first window shows without waiting for it
  } else {
    enable_spell_checking(context);
  }
  guard_view(view, server_origin_);
  g_object_unref(content);
  g_object_unref(context);
  g_object_unref(data);

  if (has_bridge) {
    // The bridge's content manager would go to every popup, so its window opens none.
    attach_view_fence(view, ViewStart::window, rules_, nullptr);
  } else {
    set_up_server_view(view, ViewStart::window, rules_, popup_host());
  }

  window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  header_bar_ = gtk_header_bar_new();
  gtk_widget_set_name(header_bar_,
                      ("verdanta-title-bar-" + std::to_string(++next_title_bar_number)).c_str());
  gtk_header_bar_set_show_close_button(GTK_HEADER_BAR(header_bar_), TRUE);
  gtk_window_set_titlebar(GTK_WINDOW(window), header_bar_);
  set_title(settings.title);

  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  if (settings.menu) {
    menu_bar_ = build_menu_bar(*settings.menu, label_, rules_->hooks);
    gtk_box_pack_start(GTK_BOX(box), menu_bar_, FALSE, FALSE, 0);
  }
  // The minimum inner size is the web view's; the window adds its bars to it.
  gtk_widget_set_size_request(GTK_WIDGET(view), settings.min_width, settings.min_height);
  gtk_box_pack_start(GTK_BOX(box), GTK_WIDGET(view), TRUE, TRUE, 0);
  attach_context_menu(view, server_origin_.has_value());
  if (server_origin_) {
    attach_view_keys(GTK_WINDOW(window), GTK_BOX(box), view, settings.data_folder);
    attach_permission_bar(GTK_HEADER_BAR(header_bar_), GTK_BOX(box), view, *server_origin_,
                          settings.data_folder / "site-permissions");
    attach_download_list(GTK_HEADER_BAR(header_bar_), view, rules_->hooks.notice_title);
    attach_web_notifications(view, rules_->hooks.notice_title);
  }
  gtk_container_add(GTK_CONTAINER(window), box);
  // A hidden menu bar measures zero; the window itself is shown last, at its size.
  gtk_widget_show_all(box);
  restore_geometry(settings.width, settings.height);

  g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), this);
  g_signal_connect(window, "configure-event", G_CALLBACK(on_configure), this);
  g_signal_connect(window, "window-state-event", G_CALLBACK(on_window_state), this);
  g_signal_connect(view, "close", G_CALLBACK(on_close), this);

  webkit_web_view_load_uri(view, settings.address.c_str());
  gtk_widget_show_all(window);
  gtk_window_present(GTK_WINDOW(window));
}

void WebWindow::restore_geometry(int inner_width, int inner_height) {
  if (auto remembered = environment_.window_state.find(label_)) {
    // A monitor may have gone or shrunk since: the window comes back whole on the monitor
    // nearest to where it was.
    WindowGeometry saved = *remembered;
    GdkRectangle area{};
    if (GdkMonitor* monitor = gdk_display_get_monitor_at_point(
            gdk_display_get_default(), remembered->x + remembered->width / 2,
            remembered->y + remembered->height / 2)) {
      gdk_monitor_get_workarea(monitor, &area);
      saved = fit_into(*remembered, {area.x, area.y, area.width, area.height});
    }
    gtk_window_set_default_size(GTK_WINDOW(window), saved.width, saved.height);
    gtk_window_move(GTK_WINDOW(window), saved.x, saved.y);
    if (saved.maximized) {
      gtk_window_maximize(GTK_WINDOW(window));
    }
    geometry_ = saved;
    geometry_seen_ = true;
    return;
  }
  // GTK 3 leaves a client-side title bar out of the window size, but not the menu bar; the
  // settings give the web view's size.
  gtk_window_set_default_size(GTK_WINDOW(window), inner_width,
                              inner_height + natural_height(menu_bar_));
}

void WebWindow::show(const std::optional<std::string>& activation_token) {
  gtk_window_deiconify(GTK_WINDOW(window));
  gtk_widget_show(window);
  if (activation_token) {
    // Under focus-stealing prevention only the token of the start that asked for the window
    // lets it take the focus; GTK also ends that start's start-up notification with it.
    gtk_window_set_startup_id(GTK_WINDOW(window), activation_token->c_str());
  }
  gtk_window_present(GTK_WINDOW(window));
}

void WebWindow::set_title(std::string_view title) {
  title_ = title;
  gtk_window_set_title(GTK_WINDOW(window), title_.c_str());
  gtk_header_bar_set_title(GTK_HEADER_BAR(header_bar_), title_.c_str());
  for (GtkWidget* popup : popups_) {
    gtk_window_set_title(GTK_WINDOW(popup), title_.c_str());
    gtk_header_bar_set_title(GTK_HEADER_BAR(gtk_window_get_titlebar(GTK_WINDOW(popup))),
                             title_.c_str());
  }
}

void WebWindow::set_offline_redirect(std::string offline_address,
                                     std::function<bool(const LoadOutcome&)> wants_offline_page) {
  rules_->offline_address = std::move(offline_address);
  rules_->wants_offline_page = std::move(wants_offline_page);
}

void WebWindow::set_title_bar_color(std::optional<Rgb> color) {
  GdkScreen* screen = gdk_screen_get_default();
  if (title_bar_css_ != nullptr) {
    gtk_style_context_remove_provider_for_screen(screen, GTK_STYLE_PROVIDER(title_bar_css_));
    g_clear_object(&title_bar_css_);
  }
  if (!color) {
    return;
  }
  // Popups' header bars carry the same widget name, so the rule colours them too. Themes paint
  // the header bar with a gradient image, which a background colour alone
  // would not replace.
  const std::string id = std::string("#") + gtk_widget_get_name(header_bar_);
  const std::string css = id + " { background-color: " + hex(*color) +
                          "; background-image: none; border-color: " + hex(*color) +
                          "; box-shadow: none; }\n" + id + " .title, " + id + " .subtitle, " + id +
                          " button { color: #FFFFFF; }\n";
  title_bar_css_ = gtk_css_provider_new();
  gtk_css_provider_load_from_data(title_bar_css_, css.c_str(), -1, nullptr);
  gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(title_bar_css_),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

void WebWindow::on_destroy(GtkWidget*, gpointer self) {
  auto* window = static_cast<WebWindow*>(self);
  // Nothing of a closed window may keep its web context, and with it its browser data, in use.
  for (GtkWidget* popup : std::set(window->popups_)) {
    gtk_widget_destroy(popup);
  }
  g_signal_handlers_disconnect_by_data(window->view, window);
  g_signal_handlers_disconnect_by_data(webkit_web_view_get_context(window->view), window);
  if (!window->geometry_seen_) {
    window->read_geometry();
  }
  window->environment_.window_state.remember(window->label_, window->geometry_);
  window->environment_.on_destroyed(window->label_);
  delete window;
}

gboolean WebWindow::on_configure(GtkWidget*, GdkEventConfigure*, gpointer self) {
  auto* window = static_cast<WebWindow*>(self);
  // A maximised window keeps the size and place it had before, to return to them. The window's
  // own state is asked: under Wayland the maximised size arrives before the state event.
  const GdkWindowState state = gdk_window_get_state(gtk_widget_get_window(window->window));
  if ((state & GDK_WINDOW_STATE_MAXIMIZED) == 0) {
    window->read_geometry();
    window->geometry_seen_ = true;
  }
  return FALSE;
}

// Wayland neither lets a client place its windows nor tells it where they are (GTK reports the
// shadow's offset), so there the place saved before, under X11, is kept for the next start there.
void WebWindow::read_geometry() {
  if (!GDK_IS_WAYLAND_DISPLAY(gtk_widget_get_display(window))) {
    gtk_window_get_position(GTK_WINDOW(window), &geometry_.x, &geometry_.y);
  }
  gtk_window_get_size(GTK_WINDOW(window), &geometry_.width, &geometry_.height);
}

gboolean WebWindow::on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer self) {
  auto* window = static_cast<WebWindow*>(self);
  window->geometry_.maximized = (event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
  return FALSE;
}

PopupHost WebWindow::popup_host() {
  return [this](WebKitWebView* opener, ViewStart start) { return open_popup(opener, start); };
}

// A popup shares its opener's web context (the engine needs that for `window.opener`), so it
// shows the same server with the same browser data, and it is held to the same rules.
WebKitWebView* WebWindow::open_popup(WebKitWebView* opener, ViewStart start) {
  auto* popup_view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_related_view(opener));
  guard_view(popup_view, server_origin_);
  set_up_server_view(popup_view, start, rules_, popup_host());
  GtkWidget* popup = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* header_bar = gtk_header_bar_new();
  gtk_widget_set_name(header_bar, gtk_widget_get_name(header_bar_));
  gtk_header_bar_set_show_close_button(GTK_HEADER_BAR(header_bar), TRUE);
  gtk_header_bar_set_title(GTK_HEADER_BAR(header_bar), title_.c_str());
  gtk_window_set_titlebar(GTK_WINDOW(popup), header_bar);
  gtk_window_set_title(GTK_WINDOW(popup), title_.c_str());
  gtk_window_set_default_size(GTK_WINDOW(popup), 800, 600);
  // The window's decisions, downloads list and notices serve its popups too.
  GtkWidget* content = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(content), GTK_WIDGET(popup_view), TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(popup), content);
  attach_popup_permission_bar(view, GTK_BOX(content), popup_view);
  list_downloads_of(view, popup_view);
  attach_web_notifications(popup_view, rules_->hooks.notice_title);
  popups_.insert(popup);
  g_signal_connect(popup, "destroy", G_CALLBACK(+[](GtkWidget* widget, gpointer self) {
                     static_cast<WebWindow*>(self)->popups_.erase(widget);
                   }),
                   this);
  g_signal_connect_swapped(popup_view, "ready-to-show", G_CALLBACK(gtk_widget_show_all), popup);
  g_signal_connect_swapped(popup_view, "close", G_CALLBACK(gtk_widget_destroy), popup);
  return popup_view;
}

void WebWindow::on_close(WebKitWebView*, gpointer self) {
  gtk_widget_destroy(static_cast<WebWindow*>(self)->window);
}

void WebWindow::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session,
                                      gpointer self) {
  auto* window = static_cast<WebWindow*>(self);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, config::kProgramName);
  webkit_application_info_set_version(info, config::kVersionMajor, config::kVersionMinor,
                                      config::kVersionPatch);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  struct Lookup {
    std::function<WebKitWebView*()> view;
  };
  g_signal_connect_data(
      session, "create-web-view", G_CALLBACK(+[](WebKitAutomationSession*, gpointer data) {
        return static_cast<Lookup*>(data)->view();
      }),
      new Lookup{window->environment_.automation_view},
      [](gpointer data, GClosure*) { delete static_cast<Lookup*>(data); }, GConnectFlags(0));
}

}  // namespace verdanta::shell::gtk
