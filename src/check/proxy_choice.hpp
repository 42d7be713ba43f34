#pragma once

#include <optional>
#include <span>
#include <string>

namespace verdanta::check {

// The first of the desktop resolver's answers (URIs such as "direct://", "http://proxy:3128",
// "socks5://proxy:1080", best first) that libcurl can follow, in libcurl's proxy form: an empty
// text for a direct connection, else the proxy's URL. Nothing when no answer can be followed.
std::optional<std::string> curl_proxy(std::span<const std::string> desktop_proxies);

}  // namespace verdanta::check
