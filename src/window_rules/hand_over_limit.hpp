#pragma once

#include <chrono>
#include <functional>
#include <optional>

namespace verdanta::window_rules {

// At most one hand-over to the desktop per second, so that a page cannot start the browser or
// the mail program over and over. Used on the UI thread only.
class HandOverLimit {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  explicit HandOverLimit(Clock now = std::chrono::steady_clock::now) : now_(std::move(now)) {}

  // True, and counted, when the last granted hand-over is at least a second ago.
  bool take();

 private:
  Clock now_;
  std::optional<std::chrono::steady_clock::time_point> last_;
};

}  // namespace verdanta::window_rules
