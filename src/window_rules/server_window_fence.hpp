#pragma once

#include <string>

#include "shell/shell.hpp"
#include "window_rules/hand_over_limit.hpp"

namespace verdanta::window_rules {

// Keeps a server window, and every popup it opens, on its own server. One fence per window,
// shared by its popups; used on the UI thread only. A refused address with an http, https,
// mailto or tel scheme goes to the user's default application instead, but only for a
// top-level navigation the user started, and at most once a second: a page on its own, or an
// iframe, never starts another program.
class ServerWindowFence {
 public:
  // The hooks keep a reference to `shell`, which outlives every window.
  ServerWindowFence(shell::Shell& shell, std::string origin, HandOverLimit limit = HandOverLimit());

  // Top-level navigations: the same server, or the embedded offline page.
  bool allow_navigation(const shell::Navigation& navigation);
  // New windows the page asks for: the same server only.
  bool allow_new_window(const shell::Navigation& navigation);

 private:
  bool allow_or_hand_over(const shell::Navigation& navigation, bool offline_page_allowed);

  shell::Shell& shell_;
  const std::string origin_;
  HandOverLimit limit_;
};

}  // namespace verdanta::window_rules
