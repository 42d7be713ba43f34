#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace verdanta::check {

// The first of the desktop resolver's answers (URIs such as "direct://", "http://proxy:3128",
// "socks5://proxy:1080", best first) that libcurl can follow, in libcurl's proxy form: an empty
// text for a direct connection, else the proxy's URL. Nothing when no answer can be followed.
std::optional<std::string> curl_proxy(std::span<const std::string> desktop_proxies);

// Where the login for a proxy that curl_proxy() chose is kept: its host and port, as the web
// views name the proxy that asks. Nothing for a direct connection, and for a proxy address that
// carries its login itself, which libcurl then sends.
std::optional<std::string> proxy_login_place(std::string_view curl_proxy);

}  // namespace verdanta::check
