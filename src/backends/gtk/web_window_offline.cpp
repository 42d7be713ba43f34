#include "backends/gtk/load_outcome.hpp"
#include "backends/gtk/web_window_private.hpp"

namespace verdanta::shell::gtk {
namespace {

// Watches one view's top-level loads for as long as the view lives.
class OfflineRedirect {
 public:
  OfflineRedirect(WebKitWebView* view, std::shared_ptr<OfflineRule> rule)
      : view_(view), rule_(std::move(rule)) {}

  void connect() {
    g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
    g_signal_connect(view_, "load-failed", G_CALLBACK(on_load_failed), this);
    g_signal_connect(view_, "load-failed-with-tls-errors", G_CALLBACK(on_load_failed_tls), this);
    g_signal_connect(view_, "destroy", G_CALLBACK(on_destroy), this);
  }

 private:
  // The view reports its last loads while it is torn down; nobody may hear them now.
  static void on_destroy(GtkWidget*, gpointer self) {
    auto* redirect = static_cast<OfflineRedirect*>(self);
    g_signal_handlers_disconnect_by_data(redirect->view_, redirect);
    delete redirect;
  }

  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
    if (event != WEBKIT_LOAD_COMMITTED) {
      return;
    }
    // A gateway's 502, 503 or 504 is a successful load for WebKit.
    WebKitWebResource* resource = webkit_web_view_get_main_resource(view);
    WebKitURIResponse* response =
        resource != nullptr ? webkit_web_resource_get_response(resource) : nullptr;
    const int status =
        response != nullptr ? static_cast<int>(webkit_uri_response_get_status_code(response)) : 0;
    static_cast<OfflineRedirect*>(self)->redirect_if_offline(
        {.success = true, .web_error_status = WebErrorStatus::unknown, .http_status = status});
  }

  // True suppresses WebKit's own error page.
  static gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar*, GError* error,
                                 gpointer self) {
    const WebErrorStatus status =
        error != nullptr ? web_error_status(*error) : WebErrorStatus::unknown;
    return static_cast<OfflineRedirect*>(self)->redirect_if_offline(
        {.success = false, .web_error_status = status, .http_status = 0});
  }

  static gboolean on_load_failed_tls(WebKitWebView*, gchar*, GTlsCertificate*,
                                     GTlsCertificateFlags flags, gpointer self) {
    return static_cast<OfflineRedirect*>(self)->redirect_if_offline(
        {.success = false, .web_error_status = certificate_error_status(flags), .http_status = 0});
  }

  bool redirect_if_offline(const LoadOutcome& outcome) {
    if (!rule_->offline_address || !rule_->wants_offline_page ||
        !rule_->wants_offline_page(outcome)) {
      return false;
    }
    webkit_web_view_load_uri(view_, rule_->offline_address->c_str());
    return true;
  }

  WebKitWebView* view_;
  std::shared_ptr<OfflineRule> rule_;
};

}  // namespace

void attach_offline_redirect(WebKitWebView* view, std::shared_ptr<OfflineRule> rule) {
  (new OfflineRedirect(view, std::move(rule)))->connect();
}

}  // namespace verdanta::shell::gtk
