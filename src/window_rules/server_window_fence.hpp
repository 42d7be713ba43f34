#pragma once

#include <memory>
#include <string>

#include "shell/shell.hpp"
#include "url/url.hpp"
#include "window_rules/hand_over_limit.hpp"
#include "window_rules/offline_page.hpp"
#include "window_rules/sign_in_sites.hpp"

namespace verdanta::window_rules {

// Keeps a server window, and every popup it opens, on its own server. One fence per window,
// shared by its popups; used on the UI thread only. A refused address with an http, https,
// mailto or tel scheme goes to the user's default application instead, but only for a
// top-level navigation the user started, and at most once a second: a page on its own, or an
// iframe, never starts another program.
class ServerWindowFence {
 public:
  // The hooks keep a reference to `shell`, which outlives every window. Without `offline` the
  // window never shows the offline page.
  ServerWindowFence(shell::Shell& shell, std::string origin, HandOverLimit limit = HandOverLimit(),
                    std::shared_ptr<OfflinePageGate> offline = nullptr,
                    HandOverLimit popup_limit = HandOverLimit(),
                    std::shared_ptr<const SignInSites> sign_in_sites = nullptr);

  // Top-level navigations: the same server, or the offline page when the program sent the
  // window there.
  bool allow_navigation(const shell::Navigation& navigation);
  // New windows the page asks for: a page of the same server, or one without an address of its
  // own (about:blank) when the server's own document asks; each only for the user's click or
  // key, and one for each: the engine does not tell one gesture from the next, so after a
  // popup the next one waits a second. The server's own document may also open a sign-in site
  // (a sign-in in a small window), which may then return to the server.
  bool allow_new_window(const shell::Navigation& navigation);

 private:
  bool allow_or_hand_over(const shell::Navigation& navigation, bool offline_page_allowed);
  bool opens_sign_in_site(const url::Url& address) const;

  shell::Shell& shell_;
  const std::string origin_;
  HandOverLimit limit_;
  std::shared_ptr<OfflinePageGate> offline_;
  HandOverLimit popup_limit_;
  std::shared_ptr<const SignInSites> sign_in_sites_;
};

}  // namespace verdanta::window_rules
