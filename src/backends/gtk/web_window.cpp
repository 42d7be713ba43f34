#include "backends/gtk/web_window.hpp"

#include <system_error>

#include "backends/gtk/attention.hpp"
#include "backends/gtk/authentication_refusal.hpp"
#include "backends/gtk/client_certificate_request.hpp"
#include "backends/gtk/command_bridge.hpp"
#include "backends/gtk/context_menu.hpp"
#include "backends/gtk/download_close.hpp"
#include "backends/gtk/download_consent.hpp"
#include "backends/gtk/download_list.hpp"
#include "backends/gtk/frame_watch.hpp"
#include "backends/gtk/fullscreen_guard.hpp"
#include "backends/gtk/memory_settings.hpp"
#include "backends/gtk/offline_retry.hpp"
#include "backends/gtk/permission_bar.hpp"
#include "backends/gtk/permission_requests.hpp"
#include "backends/gtk/print_guard.hpp"
#include "backends/gtk/sign_in_bar.hpp"
#include "backends/gtk/spelling.hpp"
#include "backends/gtk/unread_badge.hpp"
#include "backends/gtk/view_keys.hpp"
#include "backends/gtk/web_notifications.hpp"
#include "backends/gtk/web_window_private.hpp"
#include "window_rules/client_certificate_choice.hpp"
#include "window_rules/site_decisions_file.hpp"
#include "window_rules/view_policy.hpp"

namespace verdanta::shell::gtk {
namespace {

void on_destroy(GtkWidget*, gpointer data) {
  auto* self = static_cast<WebWindowPrivate*>(data);
  // Nothing of a closed window may keep its web context, and with it its browser data, in use.
  destroy_popups(*self);
  g_signal_handlers_disconnect_by_data(self->view, self);
  end_automation(*self, webkit_web_view_get_context(self->view));
  remember_geometry(*self);
  self->environment.on_destroyed(self->label);
  delete self;
}

// A page's window.close() closes only a popup it opened itself; the window's own view closes
// on the automation's request alone.
void on_close(WebKitWebView* view, gpointer data) {
  if (webkit_web_view_is_controlled_by_automation(view)) {
    gtk_widget_destroy(static_cast<WebWindowPrivate*>(data)->window);
  }
}

// The view with its own web context and browser data, and the command bridge if it has one.
WebKitWebView* build_view(WebWindowPrivate& self, const WindowSettings& settings) {
  const auto folder = settings.data_folder;
  WebKitWebsiteDataManager* data =
      webkit_website_data_manager_new("base-data-directory", folder.c_str(), "base-cache-directory",
                                      (folder / "cache").c_str(), nullptr);
  // Local storage persists by itself; cookies only with a storage file.
  webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(data),
                                               (folder / "cookies.sqlite").c_str(),
                                               WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  WebKitWebContext* context = new_window_context(data, self.has_bridge);
  // Web processes run in the engine's bubblewrap sandbox: a page that breaks the engine still
  // cannot read the user's files.
  webkit_web_context_set_sandbox_enabled(context, TRUE);
  self.environment.assets.register_in(context, settings.asset_paths);
  const bool automated = self.has_bridge && self.environment.automation;
  if (automated) {
    allow_automation(self, context);
  }
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                            "user-content-manager", content,
                                            "is-controlled-by-automation", automated, nullptr));
  if (self.has_bridge) {
    install_command_bridge(content, view, self.label, self.environment.shell,
                           self.environment.bridge_handler);
    enable_spell_checking_once_loaded(view);  // the first window shows without waiting for it
  } else {
    enable_spell_checking(context);
  }
  if (self.server_origin) {
    attach_unread_badge(content, view, *self.server_origin, [&self](std::int64_t count) {
      apply_unread(self, count);
      self.environment.launcher.set(self.label, count);
    });
  }
  g_object_unref(content);
  g_object_unref(context);
  g_object_unref(data);
  return view;
}

}  // namespace

void guard_view(WebWindowPrivate& self, WebKitWebView* view, ViewStart start) {
  // Before any other handler of the view's responses is connected.
  watch_frames(view, self.server_origin);
  attach_download_consent(view);
  attach_permission_refusal(view);
  attach_client_certificate_request(view);  // before the refusal, which would cancel its requests
  attach_authentication_refusal(view, self.label, self.rules->hooks.sign_in.sites);
  attach_fullscreen_guard(view, self.server_origin);
  attach_print_guard(view, self.server_origin.has_value());
  PopupHost popups = window_rules::opens_popups(self.has_bridge) ? popup_host(self) : nullptr;
  if (self.has_bridge) {
    attach_view_fence(view, start, self.rules, std::move(popups));
  } else {
    set_up_server_view(view, start, self.rules, std::move(popups));
    show_sign_in_title(self, view);
  }
  attach_offline_redirect(view, self.offline);
}

WebWindowPrivate::WebWindowPrivate(const WindowSettings& settings, WindowEnvironment given)
    : label(settings.label),
      server_origin(window_rules::server_origin_of(settings)),
      has_bridge(settings.command_bridge),
      environment(std::move(given)),
      rules(std::make_shared<FenceRules>()),
      offline(std::make_shared<OfflineRule>()) {
  rules->hooks = settings.hooks;
}

WebWindowPrivate::~WebWindowPrivate() {
  apply_title_bar_color(*this, std::nullopt);
}

Result<WebWindow*> WebWindow::open(const WindowSettings& settings, WindowEnvironment environment) {
  std::error_code error;
  std::filesystem::create_directories(settings.data_folder, error);
  if (error) {
    return fail("Der Ordner für die Browserdaten konnte nicht angelegt werden: " + error.message());
  }
  auto* self = new WebWindowPrivate(settings, std::move(environment));
  self->view = build_view(*self, settings);
  guard_view(*self, self->view, ViewStart::window);

  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  build_chrome(*self, settings, box);
  // The minimum inner size is the web view's; the window adds its bars to it.
  gtk_widget_set_size_request(GTK_WIDGET(self->view), settings.min_width, settings.min_height);
  gtk_box_pack_start(GTK_BOX(box), GTK_WIDGET(self->view), TRUE, TRUE, 0);
  attach_context_menu(self->view, self->server_origin.has_value());
  if (self->server_origin) {
    keep_client_certificates(webkit_web_view_get_context(self->view),
                             window_rules::client_certificates_file(settings.data_folder));
    attach_view_keys(GTK_WINDOW(self->window), GTK_BOX(box), self->view, settings.data_folder);
    attach_permission_bar(
        GTK_HEADER_BAR(self->header_bar), GTK_BOX(box), self->view, *self->server_origin,
        window_rules::site_decisions_file(settings.data_folder), self->rules->hooks.sign_in);
    attach_sign_in_bar(self->view);
    attach_download_list(GTK_HEADER_BAR(self->header_bar), self->view,
                         self->rules->hooks.notice_title);
    ask_before_closing_with_downloads(GTK_WINDOW(self->window), self->view);
    attach_attention(GTK_WINDOW(self->window), self->view);
    attach_web_notifications(self->view, *self->server_origin, self->rules->hooks.notice_title);
    attach_offline_retry(GTK_WINDOW(self->window), self->view, self->offline,
                         *self->server_origin + "/", self->environment.reconnect_signals);
  }
  gtk_container_add(GTK_CONTAINER(self->window), box);
  // A hidden menu bar measures zero; the window itself is shown last, at its size.
  gtk_widget_show_all(box);
  restore_geometry(*self, settings.width, settings.height);
  apply_title_bar_color(*self, settings.title_bar_color);

  g_signal_connect(self->window, "destroy", G_CALLBACK(on_destroy), self);
  track_geometry(*self);
  g_signal_connect(self->view, "close", G_CALLBACK(on_close), self);

  webkit_web_view_load_uri(self->view, settings.address.c_str());
  gtk_widget_show_all(self->window);
  gtk_window_present(GTK_WINDOW(self->window));
  return self;
}

void WebWindow::show(const std::optional<std::string>& activation_token) {
  GtkWindow* window = GTK_WINDOW(private_of(*this).window);
  gtk_window_deiconify(window);
  gtk_widget_show(GTK_WIDGET(window));
  if (activation_token) {
    // Under focus-stealing prevention only the token of the start that asked for the window
    // lets it take the focus; GTK also ends that start's start-up notification with it.
    gtk_window_set_startup_id(window, activation_token->c_str());
  }
  gtk_window_present(window);
}

void WebWindow::set_title(std::string_view title) {
  apply_title(private_of(*this), title);
}

void WebWindow::set_title_bar_color(std::optional<Rgb> color) {
  apply_title_bar_color(private_of(*this), color);
}

void WebWindow::set_offline_redirect(std::string offline_address,
                                     std::function<bool(const LoadOutcome&)> wants_offline_page) {
  auto& rule = *private_of(*this).offline;
  rule.offline_address = std::move(offline_address);
  rule.wants_offline_page = std::move(wants_offline_page);
}

GtkWidget* WebWindow::window() {
  return private_of(*this).window;
}

WebKitWebView* WebWindow::view() {
  return private_of(*this).view;
}

bool WebWindow::has_bridge() const {
  return static_cast<const WebWindowPrivate&>(*this).has_bridge;
}

}  // namespace verdanta::shell::gtk
