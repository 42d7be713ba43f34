#include "window_rules/hand_over_limit.hpp"

namespace verdanta::window_rules {

bool HandOverLimit::take() {
  const auto now = now_();
  // A refused attempt does not restart the second: a page that keeps trying still gets its
  // user's next click through once the second is over.
  if (last_ && now - *last_ < std::chrono::seconds(1)) {
    return false;
  }
  last_ = now;
  return true;
}

}  // namespace verdanta::window_rules
