/*
 * Answers a view's permission requests from the decisions kept for its site, and asks in an info
 * bar above the page when a decision is still open. A request is turned into its kinds, then
 * answered at once, or queued with a reference until the user responds. A response changes only
 * the decisions; the queue is then worked off against them, so one answer can settle several
 * waiting requests. The Prompts object attached to the view holds the state that the bar, the
 * button and the request and query callbacks share.
 */
#include "shell/gtk/permission_bar.hpp"

#include <deque>
#include <vector>

#include "platform/read_file.hpp"
#include "platform/replace_file.hpp"
#include "shell/gtk/permission_requests.hpp"
#include "shell/gtk/site_permissions_button.hpp"
#include "url/url.hpp"
#include "windows/site_permissions.hpp"

namespace verdanta::shell::gtk {

namespace {

using windows::Decision;
using windows::Permission;
using windows::SiteDecisions;

// Positive values keep these apart from GTK's own responses, which are negative.
enum Response { kAllow = 1, kBlock = 2 };

// The kinds are never empty here, because on_request refuses such requests before queueing.
struct Pending {
  WebKitPermissionRequest* request;  // owned reference
  std::vector<Permission> kinds;
};

// The object owns one reference for each queued request and is passed by reference or pointer; a
// copy would release those references twice.
struct Prompts {
  WebKitWebView* view;
  GtkWidget* bar;
  GtkWidget* question;
  GtkWidget* button;
  std::string origin;
  std::string host;
  std::filesystem::path file;
  SiteDecisions decisions;
  std::deque<Pending> queue;

  // Requests still waiting when the view's data goes are refused, so that none is dropped without
  // an answer.
  ~Prompts() {
    for (auto& pending : queue) {
      webkit_permission_request_deny(pending.request);
      g_object_unref(pending.request);
    }
  }
};

// The result must be spelled like server_origin, because on_query compares the two as text. WebKit
// reports port 0 for a default port, which is left out; port 8443 adds ":8443". An origin without
// scheme or host gives an empty text.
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
    // Tested before the camera and microphone, so a display request ends without kinds and is
    // refused by on_request.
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
    // This is the one place that can return two kinds, which question_for relies on.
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
    // The null tests come first, because comparing a std::string with a null pointer is undefined.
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
  // Camera allowed and microphone open gives no value; camera open and microphone blocked gives
  // block, as the loop goes on past an open kind. An empty list would come out as allowed, so
  // callers must rule it out first.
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
void tell_context(Prompts& prompts) {
  GList* allowed = nullptr;
  GList* blocked = nullptr;
  if (const auto decision = prompts.decisions.find(Permission::notifications)) {
    // A reference to the list head, because g_list_prepend returns a new head that has to be
    // stored; a null head is a valid empty list.
    GList*& list = *decision == Decision::allow ? allowed : blocked;
    list = g_list_prepend(list, webkit_security_origin_new_for_uri(prompts.origin.c_str()));
  }
  webkit_web_context_initialize_notification_permissions(webkit_web_view_get_context(prompts.view),
                                                         allowed, blocked);
  // The lists and the origins in them still belong to this function after the call.
  g_list_free_full(allowed, reinterpret_cast<GDestroyNotify>(webkit_security_origin_unref));
  g_list_free_full(blocked, reinterpret_cast<GDestroyNotify>(webkit_security_origin_unref));
}

std::vector<std::string> decision_labels(const SiteDecisions& decisions) {
  std::vector<std::string> labels;
  // The cast needs the Permission values to run from 0 to kPermissionCount - 1 without gaps; the
  // labels come out in that order.
  for (std::size_t i = 0; i < windows::kPermissionCount; ++i) {
    const auto permission = static_cast<Permission>(i);
    if (const auto decision = decisions.find(permission)) {
      labels.push_back(windows::decision_label(permission, *decision));
    }
  }
  return labels;
}

// A decision that cannot be kept still answers this request.
void save(Prompts& prompts) {
  // With no decision left the file is removed rather than written empty; a failed removal is
  // ignored.
  if (prompts.decisions.empty()) {
    std::error_code ignored;
    std::filesystem::remove(prompts.file, ignored);
  } else {
    auto temporary = prompts.file;
    // Appends to the file name itself, so the temporary file lies in the same directory as the one
    // it replaces.
    temporary += ".tmp";
    (void)platform::replace_file(temporary, prompts.file, prompts.decisions.text());
  }
  // Both are refreshed from the decisions in memory, whether or not the file could be written.
  tell_context(prompts);
  site_permissions_button_update(prompts.button, decision_labels(prompts.decisions));
}

std::string question_for(const Prompts& prompts, const std::vector<Permission>& kinds) {
  // Two kinds can only be camera and microphone together, see kinds_of.
  if (kinds.size() == 2) {
    return windows::camera_and_microphone_question(prompts.host);
  }
  return windows::permission_question(prompts.host, kinds.front());
}

// The first open question goes into the bar; requests that earlier answers decided are done.
void show_next(Prompts& prompts) {
  // If camera, camera with microphone, and camera are waiting, allowing the first answers it and
  // stops at the second, whose microphone is open. The third waits its turn behind it.
  while (!prompts.queue.empty()) {
    auto& first = prompts.queue.front();
    const auto decision = decided(prompts.decisions, first.kinds);
    if (!decision) {
      gtk_label_set_text(GTK_LABEL(prompts.question), question_for(prompts, first.kinds).c_str());
      gtk_widget_show(prompts.bar);
      return;
    }
    answer(first.request, *decision);
    g_object_unref(first.request);
    // Removed last, because `first` refers to this element.
    prompts.queue.pop_front();
  }
  gtk_widget_hide(prompts.bar);
}

void on_response(GtkInfoBar*, gint response, gpointer data) {
  auto& prompts = *static_cast<Prompts*>(data);
  // Any other response leaves the question open, and the empty queue is excluded because front()
  // needs an element.
  if (prompts.queue.empty() || (response != kAllow && response != kBlock)) {
    return;
  }
  const Decision decision = response == kAllow ? Decision::allow : Decision::block;
  // Each kind of the request gets the decision, even one decided earlier. That leaves none open,
  // so show_next is certain to answer this request and take it off the queue.
  for (const auto kind : prompts.queue.front().kinds) {
    prompts.decisions.set(kind, decision);
  }
  save(prompts);
  show_next(prompts);
}

void on_request(Prompts& prompts, WebKitPermissionRequest* request) {
  const auto kinds = kinds_of(request, prompts.host);
  if (kinds.empty()) {
    webkit_permission_request_deny(request);
    return;
  }
  // A decided request is answered right away, even while others wait in the queue.
  if (const auto decision = decided(prompts.decisions, kinds)) {
    answer(request, *decision);
    return;
  }
  // The reference keeps the request alive after the signal handler returns; show_next or the
  // destructor releases it.
  prompts.queue.push_back({WEBKIT_PERMISSION_REQUEST(g_object_ref(request)), kinds});
  // With more than one entry the bar is already asking the front question, which must stay until
  // it is answered.
  if (prompts.queue.size() == 1) {
    show_next(prompts);
  }
}

WebKitPermissionState on_query(const Prompts& prompts, WebKitPermissionStateQuery* query) {
  const auto permission = windows::permission_named(webkit_permission_state_query_get_name(query));
  if (!permission ||
      origin_of(webkit_permission_state_query_get_security_origin(query)) != prompts.origin) {
    // A name without a Permission and a foreign origin are denied without looking at the
    // decisions.
    return WEBKIT_PERMISSION_STATE_DENIED;
  }
  const auto decision = prompts.decisions.find(*permission);
  if (!decision) {
    return WEBKIT_PERMISSION_STATE_PROMPT;
  }
  return *decision == Decision::allow ? WEBKIT_PERMISSION_STATE_GRANTED
                                      : WEBKIT_PERMISSION_STATE_DENIED;
}

// A file that cannot be read and one that yields no text both count as no decisions, so the site
// is asked again.
SiteDecisions remembered(const std::filesystem::path& file) {
  const auto text = platform::read_file(file);
  return text && text.value() ? SiteDecisions::read(**text) : SiteDecisions{};
}

// Also stores the question label in prompts; the caller stores the returned bar.
GtkWidget* bar_new(Prompts& prompts) {
  GtkWidget* bar = gtk_info_bar_new_with_buttons("Blockieren", kBlock, "Erlauben", kAllow, nullptr);
  gtk_info_bar_set_message_type(GTK_INFO_BAR(bar), GTK_MESSAGE_QUESTION);
  prompts.question = gtk_label_new("");
  gtk_label_set_line_wrap(GTK_LABEL(prompts.question), TRUE);
  gtk_label_set_xalign(GTK_LABEL(prompts.question), 0);
  gtk_container_add(GTK_CONTAINER(gtk_info_bar_get_content_area(GTK_INFO_BAR(bar))),
                    prompts.question);
  // Shown by itself, because show_all passes over the bar and so never reaches its label.
  gtk_widget_show(prompts.question);
  // Shown only while it asks; show_all of the window leaves it as it is.
  gtk_widget_set_no_show_all(bar, TRUE);
  g_signal_connect(bar, "response", G_CALLBACK(on_response), &prompts);
  return bar;
}

}  // namespace

// Call it once per view: a second call would replace the data under the same key and delete the
// Prompts that the first bar and callbacks still use. The view must already be a direct child of
// content.
void attach_permission_bar(GtkHeaderBar* title_bar, GtkBox* content, WebKitWebView* view,
                           const std::string& server_origin,
                           const std::filesystem::path& decisions_file) {
  const auto address = url::parse(server_origin);
  // The widget pointers stay null until they are made below. If the origin cannot be parsed, its
  // whole text stands in for the host.
  auto* prompts = new Prompts{view,
                              nullptr,
                              nullptr,
                              nullptr,
                              server_origin,
                              address ? address->hostname() : server_origin,
                              decisions_file,
                              remembered(decisions_file),
                              {}};
  g_object_set_data_full(G_OBJECT(view), "verdanta-permission-bar", prompts,
                         [](gpointer data) { delete static_cast<Prompts*>(data); });

  prompts->bar = bar_new(*prompts);
  // Right above the page, below the menu.
  gtk_box_pack_start(content, prompts->bar, FALSE, FALSE, 0);
  int view_position = 0;
  gtk_container_child_get(GTK_CONTAINER(content), GTK_WIDGET(view), "position", &view_position,
                          nullptr);
  // Packing put the bar last; moving it to the view's position pushes the view down. With the view
  // at 1, the bar takes 1 and the view 2.
  gtk_box_reorder_child(content, prompts->bar, view_position);
  // Forgetting the decisions removes the file through save. The queue needs no new pass, since
  // empty decisions cannot settle a waiting request.
  prompts->button = site_permissions_button_new([prompts] {
    prompts->decisions = {};
    save(*prompts);
  });
  gtk_header_bar_pack_end(title_bar, prompts->button);
  // Button and context get the remembered decisions directly, as save would also rewrite the file.
  site_permissions_button_update(prompts->button, decision_labels(prompts->decisions));
  tell_context(*prompts);

  answer_permissions_with(
      view,
      {.request = [prompts](WebKitPermissionRequest* request) { on_request(*prompts, request); },
       .query =
           [prompts](WebKitPermissionStateQuery* query) { return on_query(*prompts, query); }});
}

}  // namespace verdanta::shell::gtk
