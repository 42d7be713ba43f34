/*
 * Works out the find bar's position from the steps taken and the count the engine reports. Each
 * search or step that goes to the engine queues one flag, and answered removes one per answer, so
 * answers must arrive once each and in order.
 */
#include "window_rules/find_status.hpp"

#include <algorithm>

namespace verdanta::window_rules {

void FindPosition::search(bool empty_text) {
  searching_ = !empty_text;
  matches_.reset();
  steps_ = 0;
  if (searching_) {
    unanswered_.push_back(true);
  }
}

bool FindPosition::next() {
  if (!searching_) {
    return false;
  }
  ++steps_;
  unanswered_.push_back(false);
  return true;
}

bool FindPosition::previous() {
  if (!searching_) {
    return false;
  }
  --steps_;
  unanswered_.push_back(false);
  return true;
}

void FindPosition::answered(unsigned matches) {
  if (unanswered_.empty()) {
    return;
  }
  const bool to_search = unanswered_.front();
  unanswered_.pop_front();
  // With two searches waiting, the first answer still finds the second one queued, and its count
  // is ignored.
  const bool newer_search =
      std::find(unanswered_.begin(), unanswered_.end(), true) != unanswered_.end();
  if (to_search && !newer_search && searching_) {
    matches_ = matches;
  }
}

std::string FindPosition::status() const {
  if (!searching_ || !matches_) {
    return "";
  }
  if (*matches_ == 0) {
    return "Keine Treffer";
  }
  if (*matches_ > kMaxCountedMatches) {
    return "Mehr als " + std::to_string(kMaxCountedMatches) + " Treffer";
  }
  const long long count = *matches_;
  // The remainder of a negative number is negative in C++, hence the added count: one step back
  // among 3 matches gives -1, then 2, then position 3.
  const long long position = (steps_ % count + count) % count + 1;
  return std::to_string(position) + " von " + std::to_string(count);
}

}  // namespace verdanta::window_rules
