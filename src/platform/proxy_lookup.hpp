#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace verdanta::platform {

// What the desktop's proxy settings say for one address.
struct ProxyLookup {
  enum class Outcome { answered, failed, timed_out };
  Outcome outcome = Outcome::failed;
  // With `answered`: the proxies to try, best first, as URIs such as "direct://",
  // "http://proxy:3128" or "socks5://proxy:1080".
  std::vector<std::string> proxies;
};

// Asks the system's proxy resolver, the one the web views use (the desktop's settings, else the
// proxy environment variables), which proxies lead to `url`. Blocks the calling thread until the
// answer comes or `deadline` passes; never call it on the UI thread.
ProxyLookup desktop_proxies(const std::string& url, std::chrono::steady_clock::time_point deadline);

}  // namespace verdanta::platform
