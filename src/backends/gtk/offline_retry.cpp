#include "backends/gtk/offline_retry.hpp"

#include <chrono>
#include <optional>
#include <utility>

#include "backends/gtk/web_window_private.hpp"
#include "url/url.hpp"

namespace verdanta::shell::gtk {
namespace {

using Clock = std::chrono::steady_clock;

// Long enough that switching windows back and forth does not hammer a server that is down.
constexpr auto kFocusAfter = std::chrono::minutes(1);

class OfflineRetry {
 public:
  OfflineRetry(GtkWindow* window, WebKitWebView* view, std::shared_ptr<OfflineRule> rule,
               std::string start_address, ReconnectSignals& signals)
      : window_(window),
        view_(view),
        rule_(std::move(rule)),
        start_address_(std::move(start_address)),
        signals_(signals) {}

  void connect() {
    listener_ = signals_.add([this] { retry(); });
    g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
    g_signal_connect(view_, "destroy", G_CALLBACK(on_destroy), this);
    g_signal_connect(window_, "notify::is-active", G_CALLBACK(on_active), this);
  }

 private:
  static void on_destroy(GtkWidget*, gpointer self) {
    auto* retry = static_cast<OfflineRetry*>(self);
    retry->signals_.remove(retry->listener_);
    g_signal_handlers_disconnect_by_data(retry->view_, retry);
    g_signal_handlers_disconnect_by_data(retry->window_, retry);
    delete retry;
  }

  // Each arrival on the offline page allows one more try.
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
    auto* retry = static_cast<OfflineRetry*>(self);
    if (event != WEBKIT_LOAD_COMMITTED) {
      return;
    }
    if (retry->shows_offline_page()) {
      retry->offline_since_ = Clock::now();
      retry->tried_ = false;
    } else {
      retry->offline_since_.reset();
    }
  }

  static void on_active(GtkWindow* window, GParamSpec*, gpointer self) {
    auto* retry = static_cast<OfflineRetry*>(self);
    if (gtk_window_is_active(window) && retry->offline_since_ &&
        Clock::now() - *retry->offline_since_ >= kFocusAfter) {
      retry->retry();
    }
  }

  bool shows_offline_page() const {
    const char* uri = webkit_web_view_get_uri(view_);
    if (uri == nullptr || !rule_->offline_address) {
      return false;
    }
    const auto shown = url::parse(uri);
    const auto offline = url::parse(*rule_->offline_address);
    return shown && offline && shown->href() == offline->href();
  }

  void retry() {
    if (tried_ || !shows_offline_page()) {
      return;
    }
    tried_ = true;
    webkit_web_view_load_uri(view_, start_address_.c_str());
  }

  GtkWindow* window_;
  WebKitWebView* view_;
  std::shared_ptr<OfflineRule> rule_;
  std::string start_address_;
  ReconnectSignals& signals_;
  unsigned listener_ = 0;
  std::optional<Clock::time_point> offline_since_;
  bool tried_ = false;
};

}  // namespace

void attach_offline_retry(GtkWindow* window, WebKitWebView* view, std::shared_ptr<OfflineRule> rule,
                          std::string start_address, ReconnectSignals& signals) {
  (new OfflineRetry(window, view, std::move(rule), std::move(start_address), signals))->connect();
}

}  // namespace verdanta::shell::gtk
