#include "backends/gtk/offline_retry.hpp"

#include <utility>

#include "backends/gtk/object_state.hpp"
#include "backends/gtk/web_window_private.hpp"
#include "url/url.hpp"
#include "window_rules/offline_retry.hpp"

namespace verdanta::shell::gtk {
namespace {

using Clock = window_rules::OfflineRetry::Clock;

class OfflineRetryWatch {
 public:
  OfflineRetryWatch(GtkWindow* window, WebKitWebView* view, std::shared_ptr<OfflineRule> offline,
                    std::string start_address, ReconnectSignals& signals)
      : window_(window),
        view_(view),
        offline_(std::move(offline)),
        start_address_(std::move(start_address)),
        signals_(signals) {}
  OfflineRetryWatch(const OfflineRetryWatch&) = delete;
  OfflineRetryWatch& operator=(const OfflineRetryWatch&) = delete;
  ~OfflineRetryWatch() {
    signals_.remove(listener_);
    g_signal_handlers_disconnect_by_data(view_, this);
    g_signal_handlers_disconnect_by_data(window_, this);
  }

  void connect() {
    listener_ = signals_.add([this] {
      if (rule_.on_news()) {
        retry();
      }
    });
    g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
    // The view reports its last loads while it is torn down: the watch goes first.
    g_signal_connect(view_, "destroy", G_CALLBACK(+[](GtkWidget* gone, gpointer) {
                       ObjectState<OfflineRetryWatch>::drop(gone);
                     }),
                     nullptr);
    g_signal_connect(window_, "notify::is-active", G_CALLBACK(on_active), this);
  }

 private:
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
    auto* retry = static_cast<OfflineRetryWatch*>(self);
    if (event == WEBKIT_LOAD_COMMITTED) {
      retry->rule_.shown(retry->shows_offline_page(), Clock::now());
    }
  }

  static void on_active(GtkWindow* window, GParamSpec*, gpointer self) {
    auto* retry = static_cast<OfflineRetryWatch*>(self);
    if (gtk_window_is_active(window) && retry->rule_.on_focus(Clock::now())) {
      retry->retry();
    }
  }

  bool shows_offline_page() const {
    const char* uri = webkit_web_view_get_uri(view_);
    if (uri == nullptr || !offline_->offline_address) {
      return false;
    }
    const auto shown = url::parse(uri);
    const auto offline = url::parse(*offline_->offline_address);
    return shown && offline && shown->href() == offline->href();
  }

  // Only from the offline page: a page the user went to meanwhile stays.
  void retry() {
    if (shows_offline_page()) {
      webkit_web_view_load_uri(view_, start_address_.c_str());
    }
  }

  GtkWindow* window_;
  WebKitWebView* view_;
  std::shared_ptr<OfflineRule> offline_;
  std::string start_address_;
  ReconnectSignals& signals_;
  unsigned listener_ = 0;
  window_rules::OfflineRetry rule_;
};

}  // namespace

void attach_offline_retry(GtkWindow* window, WebKitWebView* view, std::shared_ptr<OfflineRule> rule,
                          std::string start_address, ReconnectSignals& signals) {
  ObjectState<OfflineRetryWatch>::attach(view, window, view, std::move(rule),
                                         std::move(start_address), signals)
      .connect();
}

}  // namespace verdanta::shell::gtk
