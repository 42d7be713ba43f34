#include "window_rules/server_window_fence.hpp"

#include <utility>

#include "url/url.hpp"
#include "window_rules/asset_address.hpp"
#include "window_rules/external_opening.hpp"
#include "window_rules/same_server_rule.hpp"

namespace verdanta::window_rules {

ServerWindowFence::ServerWindowFence(shell::Shell& shell, std::string origin, HandOverLimit limit)
    : shell_(shell), origin_(std::move(origin)), limit_(std::move(limit)) {}

bool ServerWindowFence::allow_navigation(const shell::Navigation& navigation) {
  return allow_or_hand_over(navigation, true);
}

bool ServerWindowFence::allow_new_window(const shell::Navigation& navigation) {
  return allow_or_hand_over(navigation, false);
}

// An address that does not parse is refused and goes nowhere: there is no scheme to judge.
bool ServerWindowFence::allow_or_hand_over(const shell::Navigation& navigation,
                                           bool offline_page_allowed) {
  const auto parsed = url::parse(navigation.address);
  if (!parsed) {
    return false;
  }
  // The offline redirect and the retry link on the offline page need this one page of ours;
  // every other page of the asset origin is foreign to a server window.
  if (is_same_server(*parsed, origin_) || (offline_page_allowed && is_offline_page(*parsed))) {
    return true;
  }
  // The limit is asked last, so that only a real hand-over uses up the second.
  if (navigation.top_level && navigation.user_gesture && can_open_externally(*parsed) &&
      limit_.take()) {
    open_externally(shell_, *parsed);
  }
  return false;
}

}  // namespace verdanta::window_rules
