/*
 * Leads a view from its offline page back to its start address when there is news or the window
 * gets focus. Each completed navigation tells rule_ whether the offline page is showing and when;
 * on_news and on_focus then ask rule_ whether to try. retry looks at the view's address once more
 * before it navigates.
 */
#include "backends/win32/offline_retry_watch.hpp"

#include "backends/win32/com_callback.hpp"
#include "platform/windows/wide_text.hpp"
#include "url/url.hpp"

namespace verdanta::shell::win32 {
namespace {

using Clock = window_rules::OfflineRetry::Clock;
using NavigationCompleted = ComCallback<ICoreWebView2NavigationCompletedEventHandler,
                                        IID_ICoreWebView2NavigationCompletedEventHandler,
                                        ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs*>;

}  // namespace

OfflineRetryWatch::OfflineRetryWatch(ICoreWebView2* view, std::string offline_address,
                                     std::string start_address)
    : view_(view),
      offline_address_(std::move(offline_address)),
      start_address_(std::move(start_address)) {}

Result<std::shared_ptr<OfflineRetryWatch>> OfflineRetryWatch::attach(ICoreWebView2* view,
                                                                     std::string offline_address,
                                                                     std::string start_address,
                                                                     EventTokens& tokens) {
  std::shared_ptr<OfflineRetryWatch> watch(
      new OfflineRetryWatch(view, std::move(offline_address), std::move(start_address)));
  // The handler holds the watch weakly, so the registration does not keep it alive: once the
  // caller drops the returned pointer, later events do nothing.
  ComReference<NavigationCompleted> completed(NavigationCompleted::make(
      [watch = std::weak_ptr(watch)](ICoreWebView2*,
                                     ICoreWebView2NavigationCompletedEventArgs*) -> HRESULT {
        if (const auto alive = watch.lock()) {
          alive->rule_.shown(alive->shows_offline_page(), Clock::now());
        }
        return S_OK;
      }));
  if (auto added = tokens.add(view, &ICoreWebView2::add_NavigationCompleted,
                              &ICoreWebView2::remove_NavigationCompleted, completed.get());
      !added) {
    // The error is wrapped anew because the result types differ; the watch itself is destroyed on
    // this return.
    return fail(added.error());
  }
  return watch;
}

void OfflineRetryWatch::on_news() {
  if (rule_.on_news()) {
    retry();
  }
}

void OfflineRetryWatch::on_focus() {
  // Unlike news, focus is judged with the current time.
  if (rule_.on_focus(Clock::now())) {
    retry();
  }
}

bool OfflineRetryWatch::shows_offline_page() const {
  wchar_t* source = nullptr;
  const auto address = take_string(view_->get_Source(&source), source);
  const auto shown = address ? url::parse(*address) : std::nullopt;
  const auto offline = url::parse(offline_address_);
  // Both addresses are compared in parsed form, so spellings that the parser normalises alike
  // count as equal. If either cannot be parsed, the answer is false and no retry follows.
  return shown && offline && shown->href() == offline->href();
}

// Only from the offline page: a page the user went to meanwhile stays.
void OfflineRetryWatch::retry() {
  if (shows_offline_page()) {
    // This navigation reports back through the same completed handler, so rule_ learns whether the
    // offline page came up again.
    view_->Navigate(platform::wide_from_utf8(start_address_).c_str());
  }
}

}  // namespace verdanta::shell::win32
