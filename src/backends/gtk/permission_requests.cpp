#include "backends/gtk/permission_requests.hpp"

#include "backends/gtk/frame_watch.hpp"

namespace verdanta::shell::gtk {

namespace {

constexpr auto kAnswersKey = "verdanta-permission-answers";

// The engine does not say which frame asks, so only the server's own document, with no frame of
// another origin beside it, is answered in the server's name; everything else is refused
// without a bar.
PermissionAnswers* answers_of(WebKitWebView* view) {
  if (!server_document_acts(view)) {
    return nullptr;
  }
  return static_cast<PermissionAnswers*>(g_object_get_data(G_OBJECT(view), kAnswersKey));
}

gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request, gpointer) {
  if (auto* answers = answers_of(view)) {
    answers->request(request);
  } else {
    webkit_permission_request_deny(request);
  }
  return TRUE;
}

gboolean on_permission_query(WebKitWebView* view, WebKitPermissionStateQuery* query, gpointer) {
  auto* answers = answers_of(view);
  webkit_permission_state_query_finish(
      query, answers != nullptr ? answers->query(query) : WEBKIT_PERMISSION_STATE_DENIED);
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
  g_object_set_data_full(G_OBJECT(view), kAnswersKey, new PermissionAnswers(std::move(answers)),
                         [](gpointer data) { delete static_cast<PermissionAnswers*>(data); });
}

}  // namespace verdanta::shell::gtk
