/*
 * Translates the desktop's list of proxies into the one libcurl shall use, and names the place
 * where that proxy's login is kept. Only the scheme is rewritten; host, port and whatever else
 * follows it are passed on as they stand.
 */
#include "check/proxy_choice.hpp"

#include <string_view>

#include "url/url.hpp"

namespace verdanta::check {

namespace {

struct SchemeMapping {
  std::string_view desktop;
  std::string_view curl;
};

// The system resolver's SOCKS 5 connections leave the server's name to the proxy, as libcurl's
// socks5h does; its plain "socks" means SOCKS 5 first.
constexpr SchemeMapping kSchemes[] = {
    {"http", "http"},      {"https", "https"},     {"socks", "socks5h"},
    {"socks5", "socks5h"}, {"socks4a", "socks4a"}, {"socks4", "socks4"},
};

char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Only `given` is lowered, so `known` must be in lower case already.
bool same_scheme(std::string_view given, std::string_view known) {
  if (given.size() != known.size()) {
    return false;
  }
  for (std::size_t i = 0; i < given.size(); ++i) {
    if (ascii_lower(given[i]) != known[i]) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::optional<std::string> curl_proxy(std::span<const std::string> desktop_proxies) {
  for (const std::string& proxy : desktop_proxies) {
    const std::size_t separator = proxy.find("://");
    // An entry that is no URI is passed over, and the next best one gets its chance.
    if (separator == std::string::npos) {
      continue;
    }
    const std::string_view scheme(proxy.data(), separator);
    if (same_scheme(scheme, "direct")) {
      // A direct connection ends the search, even when proxies follow in the list.
      return std::string();
    }
    const std::string_view rest = std::string_view(proxy).substr(separator);
    for (const SchemeMapping& mapping : kSchemes) {
      if (same_scheme(scheme, mapping.desktop) && rest.size() > 3) {
        return std::string(mapping.curl) + std::string(rest);
      }
    }
  }
  return std::nullopt;
}

std::optional<std::string> proxy_login_place(std::string_view curl_proxy) {
  const auto proxy = url::parse(curl_proxy);
  if (!proxy || !proxy->host || proxy->host->empty() || !proxy->username.empty()) {
    return std::nullopt;
  }
  // The parser leaves out only the default port of the special schemes.
  const std::uint16_t port = proxy->port.value_or(proxy->scheme == "https" ? 443 : 80);
  return *proxy->host + ":" + std::to_string(port);
}

}  // namespace verdanta::check
