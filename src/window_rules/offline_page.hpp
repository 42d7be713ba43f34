#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shell/shell.hpp"
#include "url/url.hpp"

namespace verdanta::window_rules {

// The embedded offline page, told in its fragment which server could not be loaded.
std::string offline_address(std::string_view origin);

// The asset paths the offline page is made of: the only ones a server window may load.
std::vector<std::string> offline_page_files();

// Whether a finished top-level load should be replaced by the offline page: network and
// certificate failures and the gateway statuses 502, 503 and 504. Everything else, including a
// client-certificate request and a cancelled load, keeps what the engine shows.
bool wants_offline_page(const shell::LoadOutcome& outcome);

// The offline page of one server window is the program's own: a view shows it only when the
// program sends it there after a failed load, and then always with the window's own origin in
// its fragment, so that its retry leads nowhere else. A page that sends its window there by
// itself is refused. One per window, shared by its fence and its offline redirect, which the
// window and its popups share; used on the UI thread only.
class OfflinePageGate {
 public:
  explicit OfflinePageGate(std::string_view origin);

  // The address the redirect loads.
  const std::string& address() const { return address_; }
  // The offline decision (wants_offline_page) for a finished top-level load; a yes lets the
  // one load of the offline page that follows through the fence.
  bool wants_offline_page(const shell::LoadOutcome& outcome);
  // Whether a top-level navigation to the offline page may go ahead: only the load the
  // decision has just asked for, and only to `address()`.
  bool admits(const url::Url& address);

 private:
  const std::string address_;
  bool sent_ = false;
};

}  // namespace verdanta::window_rules
