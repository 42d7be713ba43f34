#pragma once

#include <chrono>
#include <optional>

namespace verdanta::window_rules {

// When a server window on the offline page tries its server again by itself: once for the news
// that the server may answer again (the network came back, the machine woke), and when the
// window is focused after a minute on the page. Each arrival on the offline page allows one try;
// a window on any other page is never sent anywhere. Used on the UI thread only.
class OfflineRetry {
 public:
  using Clock = std::chrono::steady_clock;
  // Long enough that switching windows back and forth does not hammer a server that is down.
  static constexpr Clock::duration kFocusAfter = std::chrono::minutes(1);

  // The window's view now shows a page: the offline page, or any other.
  void shown(bool offline_page, Clock::time_point now);
  // Each true is the one try: the window loads its server's start page now.
  bool on_news();
  bool on_focus(Clock::time_point now);

 private:
  bool take();

  std::optional<Clock::time_point> offline_since_;
  bool tried_ = false;
};

}  // namespace verdanta::window_rules
