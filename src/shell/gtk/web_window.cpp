#include "shell/gtk/web_window.hpp"

#include <gdk/gdkwayland.h>

#include <cstdio>
#include <system_error>

#include "check/url.hpp"
#include "shell/gtk/command_bridge.hpp"
#include "shell/gtk/context_menu.hpp"
#include "shell/gtk/download_consent.hpp"
#include "shell/gtk/download_list.hpp"
#include "shell/gtk/fullscreen_guard.hpp"
#include "shell/gtk/load_outcome.hpp"
#include "shell/gtk/permission_bar.hpp"
#include "shell/gtk/permission_requests.hpp"
#include "shell/gtk/spelling.hpp"
#include "shell/gtk/view_keys.hpp"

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

// Network and asset loads reach the response decision.
bool gets_response(std::string_view address) {
  return address.starts_with("http:") || address.starts_with("https:") ||
         address.starts_with("verdanta:");
}

// Documents that frames make from the page itself; every other address without a response
// (mailto:, tel:, file:, custom schemes) is handed elsewhere or dropped, never shown in a frame.
bool is_local_document(std::string_view address) {
  return address.starts_with("about:") || address.starts_with("blob:") ||
         address.starts_with("data:");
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
      hooks_(settings.hooks) {}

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
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  environment_.assets.register_in(context);
  enable_spell_checking(context);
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
  }
  guard_view(view, server_origin_);
  g_object_unref(content);
  g_object_unref(context);
  g_object_unref(data);

  window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  header_bar_ = gtk_header_bar_new();
  gtk_header_bar_set_show_close_button(GTK_HEADER_BAR(header_bar_), TRUE);
  gtk_widget_set_name(header_bar_,
                      ("verdanta-title-bar-" + std::to_string(++next_title_bar_number)).c_str());
  gtk_window_set_titlebar(GTK_WINDOW(window), header_bar_);
  set_title(settings.title);

  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  if (settings.menu) {
    menu_bar_ = build_menu_bar(*settings.menu, label_, hooks_);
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
    attach_download_list(GTK_HEADER_BAR(header_bar_), view);
  }
  gtk_container_add(GTK_CONTAINER(window), box);
  // A hidden menu bar measures zero; the window itself is shown last, at its size.
  gtk_widget_show_all(box);
  restore_geometry(settings.width, settings.height);

  g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), this);
  g_signal_connect(window, "configure-event", G_CALLBACK(on_configure), this);
  g_signal_connect(window, "window-state-event", G_CALLBACK(on_window_state), this);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), this);
  g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), this);
  g_signal_connect(view, "load-failed-with-tls-errors", G_CALLBACK(on_load_failed_tls), this);
  g_signal_connect(view, "create", G_CALLBACK(on_create), this);
  g_signal_connect(view, "close", G_CALLBACK(on_close), this);
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), this);
  g_signal_connect(view, "notify::uri", G_CALLBACK(on_address_changed), this);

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
  const std::string text(title);
  gtk_window_set_title(GTK_WINDOW(window), text.c_str());
  gtk_header_bar_set_title(GTK_HEADER_BAR(header_bar_), text.c_str());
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
  // Themes paint the header bar with a gradient image, which a background colour alone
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
  // The view reports its last loads while it is torn down; nobody may hear them now.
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

// The fence acts on top-level navigations only, and WebKit tells the main frame apart from
// iframes in two places: the response decision for the main resource, and the view's address,
// which only the main frame changes. A navigation decision cannot be used: it comes for iframes
// too, and a foreign iframe in a server page must keep working.
//
// Loads that get a response are decided there, before anything is shown; the page stays.
gboolean WebWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                     WebKitPolicyDecisionType type, gpointer self) {
  auto* window = static_cast<WebWindow*>(self);
  if (!window->hooks_.allow_navigation) {
    return FALSE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    return window->refuse_before_loading(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  }
  if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    return FALSE;
  }
  auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
  if (!webkit_response_policy_decision_is_main_frame_main_resource(response)) {
    return FALSE;
  }
  const char* uri =
      webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
  const std::string address = uri != nullptr ? uri : "";
  const bool refused = gets_response(address) ? !window->hooks_.allow_navigation(address)
                                              : address == window->refused_address_;
  if (refused) {
    window->refused_address_ = address;
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  return FALSE;
}

// An address that never gets a response and is no local document cannot be shown in any frame,
// so it is decided before the engine starts a load that would replace the page by an error page.
gboolean WebWindow::refuse_before_loading(WebKitNavigationPolicyDecision* decision) {
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(decision);
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string address = uri != nullptr ? uri : "";
  if (gets_response(address) || is_local_document(address) || hooks_.allow_navigation(address)) {
    return FALSE;
  }
  webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
  return TRUE;
}

// Loads without a response (mailto:, tel:, unknown schemes, about:) show only in the address,
// which changes after the load has started; stopping it keeps the page that is shown.
void WebWindow::on_address_changed(WebKitWebView* view, GParamSpec*, gpointer self) {
  auto* window = static_cast<WebWindow*>(self);
  const char* uri = webkit_web_view_get_uri(view);
  if (!window->hooks_.allow_navigation || uri == nullptr || !webkit_web_view_is_loading(view) ||
      gets_response(uri)) {
    return;
  }
  if (!window->hooks_.allow_navigation(uri)) {
    window->refused_address_ = uri;
    webkit_web_view_stop_loading(view);
  }
}

void WebWindow::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
  if (event != WEBKIT_LOAD_COMMITTED) {
    return;
  }
  // A gateway's 502, 503 or 504 is a successful load for WebKit.
  WebKitWebResource* resource = webkit_web_view_get_main_resource(view);
  WebKitURIResponse* response =
      resource != nullptr ? webkit_web_resource_get_response(resource) : nullptr;
  const int status =
      response != nullptr ? static_cast<int>(webkit_uri_response_get_status_code(response)) : 0;
  static_cast<WebWindow*>(self)->redirect_if_offline(
      {.success = true, .web_error_status = 0, .http_status = status});
}

gboolean WebWindow::on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error,
                                   gpointer self) {
  auto* window = static_cast<WebWindow*>(self);
  if (uri != nullptr && window->refuses_failed_load(uri)) {
    return TRUE;
  }
  const int status = error != nullptr ? web_error_status(*error) : 0;
  // True suppresses WebKit's own error page.
  return window->redirect_if_offline(
      {.success = false, .web_error_status = status, .http_status = 0});
}

gboolean WebWindow::on_load_failed_tls(WebKitWebView*, gchar* uri, GTlsCertificate*,
                                       GTlsCertificateFlags flags, gpointer self) {
  auto* window = static_cast<WebWindow*>(self);
  if (uri != nullptr && window->refuses_failed_load(uri)) {
    return TRUE;
  }
  return window->redirect_if_offline(
      {.success = false, .web_error_status = certificate_error_status(flags), .http_status = 0});
}

// A foreign load that fails before its response was never decided by the fence: it is decided
// now, so the address still reaches the default application and the page stays. A load the
// fence has already refused ends here too, without a second hand-over.
bool WebWindow::refuses_failed_load(const std::string& address) {
  if (!hooks_.allow_navigation || !gets_response(address)) {
    return false;
  }
  return address == refused_address_ || !hooks_.allow_navigation(address);
}

bool WebWindow::redirect_if_offline(const LoadOutcome& outcome) {
  if (!offline_address || !wants_offline_page || !wants_offline_page(outcome)) {
    return false;
  }
  webkit_web_view_load_uri(view, offline_address->c_str());
  return true;
}

GtkWidget* WebWindow::on_create(WebKitWebView* view, WebKitNavigationAction* action,
                                gpointer self) {
  auto* window = static_cast<WebWindow*>(self);
  // A new view shares its opener's content manager, and with it the command bridge.
  if (window->has_bridge) {
    return nullptr;
  }
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (window->hooks_.allow_new_window &&
      !window->hooks_.allow_new_window(uri != nullptr ? uri : "")) {
    return nullptr;
  }
  GtkWidget* popup_view = webkit_web_view_new_with_related_view(view);
  guard_view(WEBKIT_WEB_VIEW(popup_view), window->server_origin_);
  GtkWidget* popup = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(popup), 800, 600);
  gtk_container_add(GTK_CONTAINER(popup), popup_view);
  g_signal_connect_swapped(popup_view, "ready-to-show", G_CALLBACK(gtk_widget_show_all), popup);
  g_signal_connect_swapped(popup_view, "close", G_CALLBACK(gtk_widget_destroy), popup);
  window->environment_.on_popup(popup);
  return popup_view;
}

void WebWindow::on_close(WebKitWebView*, gpointer self) {
  gtk_widget_destroy(static_cast<WebWindow*>(self)->window);
}

void WebWindow::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session,
                                      gpointer self) {
  auto* window = static_cast<WebWindow*>(self);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "Verdanta");
  webkit_application_info_set_version(info, 0, 3, 0);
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
