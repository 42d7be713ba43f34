#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <WebView2.h>

#include <memory>
#include <string>

#include "backends/win32/event_tokens.hpp"
#include "base/result.hpp"
#include "window_rules/offline_retry.hpp"

namespace verdanta::shell::win32 {

// A server window's view on the offline page loads `start_address` (its server's start page,
// where the page's own retry leads) once when the system says the server may answer again, and
// when the window is focused after a minute on the offline page, as window_rules::OfflineRetry
// says. A view on any other page is never reloaded by this. UI thread; lives as long as the
// view, whose handler's token goes into `tokens`.
class OfflineRetryWatch {
 public:
  static Result<std::shared_ptr<OfflineRetryWatch>> attach(ICoreWebView2* view,
                                                           std::string offline_address,
                                                           std::string start_address,
                                                           EventTokens& tokens);
  void on_news();
  void on_focus();

 private:
  OfflineRetryWatch(ICoreWebView2* view, std::string offline_address, std::string start_address);
  bool shows_offline_page() const;
  void retry();

  ICoreWebView2* view_;  // the view's own; this goes with it
  std::string offline_address_;
  std::string start_address_;
  window_rules::OfflineRetry rule_;
};

}  // namespace verdanta::shell::win32
