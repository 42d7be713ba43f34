#include "backends/gtk/permission_bar.hpp"

#include <deque>
#include <memory>
#include <vector>

#include "backends/gtk/client_certificate_request.hpp"
#include "backends/gtk/permission_requests.hpp"
#include "backends/gtk/quiet_start.hpp"
#include "backends/gtk/site_permissions_button.hpp"
#include "url/url.hpp"
#include "window_rules/page_dialogs.hpp"
#include "window_rules/site_decisions_file.hpp"
#include "window_rules/site_permissions.hpp"

namespace verdanta::shell::gtk {

namespace {

using window_rules::Decision;
using window_rules::Permission;
using window_rules::SiteDecisions;

enum Response { kAllow = 1, kBlock = 2 };

struct Pending {
  WebKitPermissionRequest* request;  // owned reference
  std::vector<Permission> kinds;
};

struct Bar;

// The decisions for the server of one window, which its own view and its popups share.
struct Site {
  WebKitWebContext* context;  // the window's, which its popups share
  GtkWidget* button = nullptr;
  std::string origin;
  std::string host;
  std::string asker;  // the origin as the bar names it
  std::filesystem::path file;
  SiteDecisions decisions;
  std::vector<Bar*> bars;  // of the window's view and of each open popup
};

// The question bar of one view; lives as long as the view.
struct Bar {
  std::shared_ptr<Site> site;
  WebKitWebView* view;
  GtkWidget* bar = nullptr;
  GtkWidget* question = nullptr;
  std::deque<Pending> queue;

  ~Bar() {
    std::erase(site->bars, this);
    for (auto& pending : queue) {
      webkit_permission_request_deny(pending.request);
      g_object_unref(pending.request);
    }
  }
};

constexpr auto kBarKey = "verdanta-permission-bar";

std::string origin_of(WebKitSecurityOrigin* origin) {
  const char* scheme = webkit_security_origin_get_protocol(origin);
  const char* host = webkit_security_origin_get_host(origin);
  if (scheme == nullptr || host == nullptr) {
    return "";
  }
  const guint16 port = webkit_security_origin_get_port(origin);
  return std::string(scheme) + "://" + host + (port != 0 ? ":" + std::to_string(port) : "");
}

// The kinds a request asks for; nothing for kinds that are always refused (screen capture,
// media keys) and for storage wanted by a frame of another site.
std::vector<Permission> kinds_of(WebKitPermissionRequest* request, const std::string& host) {
  if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) {
    return {Permission::notifications};
  }
  if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request)) {
    return {Permission::geolocation};
  }
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
    auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
    if (webkit_user_media_permission_is_for_display_device(media)) {
      return {};
    }
    std::vector<Permission> kinds;
    if (webkit_user_media_permission_is_for_video_device(media)) {
      kinds.push_back(Permission::camera);
    }
    if (webkit_user_media_permission_is_for_audio_device(media)) {
      kinds.push_back(Permission::microphone);
    }
    return kinds;
  }
  if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request)) {
    return {Permission::clipboard};
  }
  if (WEBKIT_IS_DEVICE_INFO_PERMISSION_REQUEST(request)) {
    return {Permission::device_info};
  }
  if (WEBKIT_IS_POINTER_LOCK_PERMISSION_REQUEST(request)) {
    return {Permission::pointer_lock};
  }
  if (WEBKIT_IS_WEBSITE_DATA_ACCESS_PERMISSION_REQUEST(request)) {
    auto* access = WEBKIT_WEBSITE_DATA_ACCESS_PERMISSION_REQUEST(request);
    const char* requesting =
        webkit_website_data_access_permission_request_get_requesting_domain(access);
    const char* current = webkit_website_data_access_permission_request_get_current_domain(access);
    if (requesting == nullptr || current == nullptr || host != requesting || host != current) {
      return {};
    }
    return {Permission::storage_access};
  }
  return {};
}

// Allowed when every kind is allowed, refused when one is blocked, nothing when still open.
std::optional<Decision> decided(const SiteDecisions& decisions,
                                const std::vector<Permission>& kinds) {
  bool all_allowed = true;
  for (const auto kind : kinds) {
    const auto decision = decisions.find(kind);
    if (decision == Decision::block) {
      return Decision::block;
    }
    all_allowed = all_allowed && decision == Decision::allow;
  }
  return all_allowed ? std::optional(Decision::allow) : std::nullopt;
}

void answer(WebKitPermissionRequest* request, Decision decision) {
  if (decision == Decision::allow) {
    webkit_permission_request_allow(request);
  } else {
    webkit_permission_request_deny(request);
  }
}

// The page reads Notification.permission from the context, without asking.
void tell_context(Site& site) {
  GList* allowed = nullptr;
  GList* blocked = nullptr;
  if (const auto decision = site.decisions.find(Permission::notifications)) {
    GList*& list = *decision == Decision::allow ? allowed : blocked;
    list = g_list_prepend(list, webkit_security_origin_new_for_uri(site.origin.c_str()));
  }
  webkit_web_context_initialize_notification_permissions(site.context, allowed, blocked);
  g_list_free_full(allowed, reinterpret_cast<GDestroyNotify>(webkit_security_origin_unref));
  g_list_free_full(blocked, reinterpret_cast<GDestroyNotify>(webkit_security_origin_unref));
}

void show_next(Bar& bar);

// The decisions' lines, then those of the certificates chosen for the window's hosts.
std::vector<std::string> labels_of(const Site& site) {
  auto labels = site.decisions.labels();
  for (auto& line : client_certificate_labels(site.context)) {
    labels.push_back(std::move(line));
  }
  return labels;
}

// A decision that cannot be kept still answers this request, and those that wait in the other
// bars of the window.
void save(Site& site) {
  (void)window_rules::save_site_decisions(site.file, site.decisions);
  tell_context(site);
  site_permissions_button_update(site.button, labels_of(site));
  for (Bar* bar : std::vector(site.bars)) {
    show_next(*bar);
  }
}

// A web process keeps what it was told of notifications when it started, and a page keeps what
// it was given (a camera, the location), whatever the context hears later; so a reset starts the
// pages of the window and its popups again in a new process, which reads the decisions as they
// are now.
void restart_pages(const Site& site) {
  for (const Bar* bar : site.bars) {
    webkit_web_view_terminate_web_process(bar->view);
  }
  for (const Bar* bar : site.bars) {
    webkit_web_view_reload(bar->view);
  }
}

std::string question_for(const Site& site, const std::vector<Permission>& kinds) {
  if (kinds.size() == 2) {
    return window_rules::camera_and_microphone_question(site.asker);
  }
  return window_rules::permission_question(site.asker, kinds.front());
}

GtkWidget* buttons_of(const Bar& bar) {
  return gtk_info_bar_get_action_area(GTK_INFO_BAR(bar.bar));
}

// The first open question goes into the bar; requests that earlier answers decided are done.
void show_next(Bar& bar) {
  while (!bar.queue.empty()) {
    auto& first = bar.queue.front();
    const auto decision = decided(bar.site->decisions, first.kinds);
    if (!decision) {
      const auto question = question_for(*bar.site, first.kinds);
      // A click aimed at the page below, where the buttons have just appeared, answers nothing.
      if (!gtk_widget_get_visible(bar.bar) ||
          question != gtk_label_get_text(GTK_LABEL(bar.question))) {
        start_quiet(buttons_of(bar), window_rules::kBarQuiet);
      }
      gtk_label_set_text(GTK_LABEL(bar.question), question.c_str());
      gtk_widget_show(bar.bar);
      return;
    }
    answer(first.request, *decision);
    g_object_unref(first.request);
    bar.queue.pop_front();
  }
  gtk_widget_hide(bar.bar);
}

void on_response(GtkInfoBar*, gint response, gpointer data) {
  auto& bar = *static_cast<Bar*>(data);
  if (bar.queue.empty() || (response != kAllow && response != kBlock) ||
      is_quiet(buttons_of(bar))) {
    return;
  }
  const Decision decision = response == kAllow ? Decision::allow : Decision::block;
  for (const auto kind : bar.queue.front().kinds) {
    bar.site->decisions.set(kind, decision);
  }
  save(*bar.site);
}

void on_request(Bar& bar, WebKitPermissionRequest* request) {
  const auto kinds = kinds_of(request, bar.site->host);
  if (kinds.empty()) {
    webkit_permission_request_deny(request);
    return;
  }
  if (const auto decision = decided(bar.site->decisions, kinds)) {
    answer(request, *decision);
    return;
  }
  bar.queue.push_back({WEBKIT_PERMISSION_REQUEST(g_object_ref(request)), kinds});
  if (bar.queue.size() == 1) {
    show_next(bar);
  }
}

WebKitPermissionState on_query(const Site& site, WebKitPermissionStateQuery* query) {
  const auto permission =
      window_rules::permission_named(webkit_permission_state_query_get_name(query));
  if (!permission ||
      origin_of(webkit_permission_state_query_get_security_origin(query)) != site.origin) {
    return WEBKIT_PERMISSION_STATE_DENIED;
  }
  const auto decision = site.decisions.find(*permission);
  if (!decision) {
    return WEBKIT_PERMISSION_STATE_PROMPT;
  }
  return *decision == Decision::allow ? WEBKIT_PERMISSION_STATE_GRANTED
                                      : WEBKIT_PERMISSION_STATE_DENIED;
}

// Puts `view` into an overlay in its place in `content`, so that what is shown over the page
// leaves the page where it is, under the user's pointer.
GtkOverlay* overlay_around(GtkBox* content, WebKitWebView* view) {
  int position = 0;
  gtk_container_child_get(GTK_CONTAINER(content), GTK_WIDGET(view), "position", &position, nullptr);
  GtkWidget* overlay = gtk_overlay_new();
  g_object_ref(view);
  gtk_container_remove(GTK_CONTAINER(content), GTK_WIDGET(view));
  gtk_container_add(GTK_CONTAINER(overlay), GTK_WIDGET(view));
  g_object_unref(view);
  gtk_box_pack_start(content, overlay, TRUE, TRUE, 0);
  gtk_box_reorder_child(content, overlay, position);
  gtk_widget_show(overlay);
  return GTK_OVERLAY(overlay);
}

// Lays a bar for `view` over the top of the page, and lets it answer the view's requests.
void add_bar(std::shared_ptr<Site> site, GtkBox* content, WebKitWebView* view) {
  auto* bar = new Bar{std::move(site), view, nullptr, nullptr, {}};
  bar->site->bars.push_back(bar);
  g_object_set_data_full(G_OBJECT(view), kBarKey, bar,
                         [](gpointer data) { delete static_cast<Bar*>(data); });

  bar->bar = gtk_info_bar_new_with_buttons("Blockieren", kBlock, "Erlauben", kAllow, nullptr);
  gtk_info_bar_set_message_type(GTK_INFO_BAR(bar->bar), GTK_MESSAGE_QUESTION);
  bar->question = gtk_label_new("");
  gtk_label_set_line_wrap(GTK_LABEL(bar->question), TRUE);
  gtk_label_set_xalign(GTK_LABEL(bar->question), 0);
  gtk_container_add(GTK_CONTAINER(gtk_info_bar_get_content_area(GTK_INFO_BAR(bar->bar))),
                    bar->question);
  gtk_widget_show(bar->question);
  // Shown only while it asks; show_all of the window leaves it as it is.
  gtk_widget_set_no_show_all(bar->bar, TRUE);
  g_signal_connect(bar->bar, "response", G_CALLBACK(on_response), bar);

  gtk_widget_set_valign(bar->bar, GTK_ALIGN_START);
  gtk_overlay_add_overlay(overlay_around(content, view), bar->bar);

  answer_permissions_with(
      view, {.request = [bar](WebKitPermissionRequest* request) { on_request(*bar, request); },
             .query = [site = bar->site.get()](
                          WebKitPermissionStateQuery* query) { return on_query(*site, query); }});
}

}  // namespace

void attach_permission_bar(GtkHeaderBar* title_bar, GtkBox* content, WebKitWebView* view,
                           const std::string& server_origin,
                           const std::filesystem::path& decisions_file) {
  const auto address = url::parse(server_origin);
  auto site = std::make_shared<Site>(Site{webkit_web_view_get_context(view),
                                          nullptr,
                                          server_origin,
                                          address ? address->hostname() : server_origin,
                                          window_rules::asking_origin(server_origin),
                                          decisions_file,
                                          window_rules::read_site_decisions(decisions_file),
                                          {}});
  site->button = site_permissions_button_new(
      [site] {
        site->decisions = {};
        forget_client_certificates(site->context);
        save(*site);
        restart_pages(*site);
      },
      [site](std::size_t index) {
        const auto decided = site->decisions.decided();
        if (index >= decided.size()) {
          forget_client_certificate(site->context, index - decided.size());
        } else {
          site->decisions.forget(decided[index]);
        }
        save(*site);
        restart_pages(*site);
      });
  gtk_header_bar_pack_end(title_bar, site->button);
  watch_client_certificates(site->context, [kept = std::weak_ptr(site)] {
    if (const auto shown = kept.lock()) {
      site_permissions_button_update(shown->button, labels_of(*shown));
    }
  });
  site_permissions_button_update(site->button, labels_of(*site));
  tell_context(*site);
  add_bar(std::move(site), content, view);
}

void attach_popup_permission_bar(WebKitWebView* window_view, GtkBox* content,
                                 WebKitWebView* popup_view) {
  if (auto* window_bar = static_cast<Bar*>(g_object_get_data(G_OBJECT(window_view), kBarKey))) {
    add_bar(window_bar->site, content, popup_view);
  }
}

}  // namespace verdanta::shell::gtk
