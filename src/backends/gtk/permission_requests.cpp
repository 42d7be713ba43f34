#include "backends/gtk/permission_requests.hpp"

namespace verdanta::shell::gtk {

namespace {

constexpr auto kAnswersKey = "verdanta-permission-answers";

PermissionAnswers* answers_of(WebKitWebView* view) {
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

}  // namespace

void attach_permission_refusal(WebKitWebView* view) {
  g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request), nullptr);
  g_signal_connect(view, "query-permission-state", G_CALLBACK(on_permission_query), nullptr);
}

void answer_permissions_with(WebKitWebView* view, PermissionAnswers answers) {
  g_object_set_data_full(G_OBJECT(view), kAnswersKey, new PermissionAnswers(std::move(answers)),
                         [](gpointer data) { delete static_cast<PermissionAnswers*>(data); });
}

}  // namespace verdanta::shell::gtk
