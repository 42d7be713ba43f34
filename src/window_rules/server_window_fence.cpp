#include "window_rules/server_window_fence.hpp"

#include <algorithm>
#include <utility>

#include "url/url.hpp"
#include "window_rules/asset_address.hpp"
#include "window_rules/external_opening.hpp"
#include "window_rules/same_server_rule.hpp"

namespace verdanta::window_rules {

ServerWindowFence::ServerWindowFence(shell::Shell& shell, std::string origin, HandOverLimit limit,
                                     std::shared_ptr<OfflinePageGate> offline,
                                     HandOverLimit popup_limit,
                                     std::shared_ptr<const SignInSites> sign_in_sites)
    : shell_(shell),
      origin_(std::move(origin)),
      limit_(std::move(limit)),
      offline_(std::move(offline)),
      popup_limit_(std::move(popup_limit)),
      sign_in_sites_(std::move(sign_in_sites)) {}

bool ServerWindowFence::allow_navigation(const shell::Navigation& navigation) {
  return allow_or_hand_over(navigation, true);
}

bool ServerWindowFence::allow_new_window(const shell::Navigation& navigation) {
  // A window without an address of its own (window.open() names none) shows whatever its opener
  // writes into it.
  const auto parsed = url::parse(navigation.address.empty() ? "about:blank" : navigation.address);
  const bool blank = parsed && parsed->scheme == "about";
  const bool admitted = blank ? navigation.by_server_document && is_same_server(*parsed, origin_)
                              : (navigation.by_server_document && opens_sign_in_site(*parsed)) ||
                                    allow_or_hand_over(navigation, false);
  // The limit is asked last, so that only a popup that opens uses up the gesture.
  return admitted && navigation.user_gesture && popup_limit_.take();
}

bool ServerWindowFence::opens_sign_in_site(const url::Url& address) const {
  if (!sign_in_sites_ || address.scheme != "https") {
    return false;
  }
  const auto sites = sign_in_sites_->all();
  return std::ranges::find(sites, address.origin()) != sites.end();
}

// An address that does not parse is refused and goes nowhere: there is no scheme to judge.
bool ServerWindowFence::allow_or_hand_over(const shell::Navigation& navigation,
                                           bool offline_page_allowed) {
  const auto parsed = url::parse(navigation.address);
  if (!parsed) {
    return false;
  }
  if (is_same_server(*parsed, origin_)) {
    return true;
  }
  if (is_offline_page(*parsed)) {
    return offline_page_allowed && offline_ && offline_->admits(*parsed);
  }
  // The limit is asked last, so that only a real hand-over uses up the second.
  if (navigation.top_level && navigation.user_gesture && can_open_externally(*parsed) &&
      limit_.take()) {
    open_externally(shell_, *parsed);
  }
  return false;
}

}  // namespace verdanta::window_rules
