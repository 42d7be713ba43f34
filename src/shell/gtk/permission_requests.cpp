/*
 * Refuses each permission request of the view it is attached to and reports each queried
 * permission as denied, without asking the user.
 */
#include "shell/gtk/permission_requests.hpp"

namespace verdanta::shell::gtk {

namespace {

gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
  webkit_permission_request_deny(request);
  // TRUE marks the request as handled, which stops the signal before later handlers run.
  return TRUE;
}

gboolean on_permission_query(WebKitWebView*, WebKitPermissionStateQuery* query, gpointer) {
  webkit_permission_state_query_finish(query, WEBKIT_PERMISSION_STATE_DENIED);
  return TRUE;
}

}  // namespace

void attach_permission_refusal(WebKitWebView* view) {
  g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request), nullptr);
  g_signal_connect(view, "query-permission-state", G_CALLBACK(on_permission_query), nullptr);
}

}  // namespace verdanta::shell::gtk
