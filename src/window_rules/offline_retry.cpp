/*
 * Grants one automatic retry per arrival on the offline page; shown resets the state, and both
 * triggers draw on the same take.
 */
#include "window_rules/offline_retry.hpp"

namespace verdanta::window_rules {

void OfflineRetry::shown(bool offline_page, Clock::time_point now) {
  tried_ = false;
  offline_since_ = offline_page ? std::optional(now) : std::nullopt;
}

bool OfflineRetry::on_news() {
  return take();
}

bool OfflineRetry::on_focus(Clock::time_point now) {
  // take comes last, so a focus after 30 seconds leaves the try unspent.
  return offline_since_ && now - *offline_since_ >= kFocusAfter && take();
}

bool OfflineRetry::take() {
  if (!offline_since_ || tried_) {
    return false;
  }
  tried_ = true;
  return true;
}

}  // namespace verdanta::window_rules
