#include "backends/gtk/authentication_refusal.hpp"

#include <string>

#include "backends/gtk/frame_watch.hpp"

namespace verdanta::shell::gtk {

namespace {

std::string origin_text(WebKitAuthenticationRequest* request) {
  WebKitSecurityOrigin* origin = webkit_authentication_request_get_security_origin(request);
  if (origin == nullptr) {
    return "";
  }
  gchar* text = webkit_security_origin_to_string(origin);
  std::string result = text != nullptr ? text : "";
  g_free(text);
  webkit_security_origin_unref(origin);
  return result;
}

// True ends the request here: no dialog.
gboolean on_authenticate(WebKitWebView* view, WebKitAuthenticationRequest* request, gpointer) {
  if (webkit_authentication_request_is_for_proxy(request)) {
    return FALSE;
  }
  const auto server = watched_server(view);
  const auto page = shown_page(view);
  if (server && page &&
      window_rules::may_ask_for_credentials(origin_text(request), *page, *server)) {
    return FALSE;
  }
  webkit_authentication_request_cancel(request);
  return TRUE;
}

}  // namespace

void attach_authentication_refusal(WebKitWebView* view) {
  g_signal_connect(view, "authenticate", G_CALLBACK(on_authenticate), nullptr);
}

}  // namespace verdanta::shell::gtk
