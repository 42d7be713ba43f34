#include "backends/gtk/permission_requests.hpp"

#include <optional>
#include <string>

#include "backends/gtk/frame_watch.hpp"
#include "backends/gtk/object_state.hpp"
#include "url/url.hpp"
#include "window_rules/view_policy.hpp"

namespace verdanta::shell::gtk {

namespace {

using window_rules::Permission;
using window_rules::PermissionAnswer;

PermissionAnswers* answers_of(WebKitWebView* view) {
  return ObjectState<PermissionAnswers>::of(view);
}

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
// media keys) and for storage wanted by a frame of another site than the server's host.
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

// The view policy's answer for the page of `view`; `asking_document` where the engine names it.
PermissionAnswer answer_for(WebKitWebView* view, const PermissionAnswers& answers,
                            std::optional<std::string_view> asking_document,
                            std::span<const Permission> kinds) {
  const char* uri = webkit_web_view_get_uri(view);
  return window_rules::permission_answer(watched_server(view),
                                         {.page = uri != nullptr ? uri : "",
                                          .asking_document = asking_document,
                                          .page_has_foreign_frame = holds_foreign_frame(view)},
                                         kinds, answers.decisions());
}

std::string server_host(WebKitWebView* view) {
  const auto server = watched_server(view);
  const auto address = server ? url::parse(*server) : std::nullopt;
  return address ? address->hostname() : "";
}

gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request, gpointer) {
  auto* answers = answers_of(view);
  const auto kinds = kinds_of(request, server_host(view));
  const PermissionAnswer answer =
      answers != nullptr ? answer_for(view, *answers, std::nullopt, kinds) : PermissionAnswer::deny;
  if (answer == PermissionAnswer::ask) {
    answers->ask(request, kinds);
  } else if (answer == PermissionAnswer::allow) {
    webkit_permission_request_allow(request);
  } else {
    webkit_permission_request_deny(request);
  }
  return TRUE;
}

// A query names the origin that looks.
gboolean on_permission_query(WebKitWebView* view, WebKitPermissionStateQuery* query, gpointer) {
  auto* answers = answers_of(view);
  const auto permission =
      window_rules::permission_named(webkit_permission_state_query_get_name(query));
  const std::string asking = origin_of(webkit_permission_state_query_get_security_origin(query));
  const PermissionAnswer answer =
      answers != nullptr && permission
          ? answer_for(view, *answers, asking, std::span<const Permission>(&*permission, 1))
          : PermissionAnswer::deny;
  webkit_permission_state_query_finish(
      query, answer == PermissionAnswer::allow ? WEBKIT_PERMISSION_STATE_GRANTED
             : answer == PermissionAnswer::ask ? WEBKIT_PERMISSION_STATE_PROMPT
                                               : WEBKIT_PERMISSION_STATE_DENIED);
  return TRUE;
}

// A notification goes out under the server's name and permission, so it too needs the server's
// own document; true ends it here, before the handlers that would show it.
gboolean on_show_notification(WebKitWebView* view, WebKitNotification* notification, gpointer) {
  if (server_document_acts(view)) {
    return FALSE;
  }
  webkit_notification_close(notification);
  return TRUE;
}

}  // namespace

void attach_permission_refusal(WebKitWebView* view) {
  g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request), nullptr);
  g_signal_connect(view, "query-permission-state", G_CALLBACK(on_permission_query), nullptr);
  g_signal_connect(view, "show-notification", G_CALLBACK(on_show_notification), nullptr);
}

void answer_permissions_with(WebKitWebView* view, PermissionAnswers answers) {
  ObjectState<PermissionAnswers>::attach(view, std::move(answers));
}

}  // namespace verdanta::shell::gtk
