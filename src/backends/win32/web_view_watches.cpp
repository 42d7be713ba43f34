// What a view watches besides its navigations: the page's count, notifications and zoom, the way
// back from the offline page, and its processes.
#include "backends/win32/attention.hpp"
#include "backends/win32/com_callback.hpp"
#include "backends/win32/process_failure.hpp"
#include "backends/win32/unread_badge.hpp"
#include "backends/win32/user_questions.hpp"
#include "backends/win32/web_view.hpp"

namespace verdanta::shell::win32 {
namespace {

using ZoomChanged = ComCallback<ICoreWebView2ZoomFactorChangedEventHandler,
                                IID_ICoreWebView2ZoomFactorChangedEventHandler,
                                ICoreWebView2Controller*, IUnknown*>;

}  // namespace

Result<void> WebView::watch_page_and_processes() {
  const std::string label = rules_.label;
  // A popup tells no count and asks for no attention: only the server's own top document does.
  if (!popup_ && rules_.server_origin) {
    if (auto watched = watch_unread(view_.get(), *rules_.server_origin, tokens_,
                                    [this, label](std::int64_t count) {
                                      if (services_.show_unread) {
                                        services_.show_unread(label, count);
                                      }
                                    });
        !watched) {
      return watched;
    }
    if (auto watched = watch_notifications(view_.get(), tokens_,
                                           [this, label] {
                                             if (services_.ask_attention) {
                                               services_.ask_attention(label);
                                             }
                                           });
        !watched) {
      return watched;
    }
    ComReference<ZoomChanged> zoomed(
        ZoomChanged::make([this, label](ICoreWebView2Controller*, IUnknown*) -> HRESULT {
          if (services_.show_zoom) {
            services_.show_zoom(label, zoom_percent());
          }
          return S_OK;
        }));
    if (auto added = tokens_.add(controller_.get(), &ICoreWebView2Controller::add_ZoomFactorChanged,
                                 &ICoreWebView2Controller::remove_ZoomFactorChanged, zoomed.get());
        !added) {
      return added;
    }
    if (offline_) {
      auto watch = OfflineRetryWatch::attach(view_.get(), offline_->address,
                                             *rules_.server_origin + "/", tokens_);
      if (!watch) {
        return fail(watch.error());
      }
      retry_ = std::move(watch).value();
      power_ = std::make_unique<PowerSignals>(window_, [retry = retry_] { retry->on_news(); });
    }
  }
  // A popup whose process cannot come back closes; the window's own view is made anew.
  const bool popup = popup_.has_value();
  auto current = [self = std::weak_ptr<WebView*>(self_)]() -> WebView* {
    const auto alive = self.lock();
    return alive ? *alive : nullptr;
  };
  return watch_process_failures(
      view_.get(), tokens_, services_.post_to_ui,
      [current, popup, label](ProcessRecovery recovery) {
        WebView* view = current();
        if (view == nullptr ||
            (recovery == ProcessRecovery::ask && !ask_to_reload_hung_page(view->window_))) {
          return;
        }
        // The question may have outlived the view.
        if ((view = current()) == nullptr) {
          return;
        }
        if (popup || !view->services_.renew_view) {
          PostMessageW(view->window_, WM_CLOSE, 0, 0);
        } else {
          view->services_.renew_view(label);
        }
      });
}

}  // namespace verdanta::shell::win32
