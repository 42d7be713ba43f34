#include "backends/gtk/negotiate_scope.hpp"

#include <glib.h>

#include "url/url.hpp"

namespace verdanta::shell::gtk {
namespace {

constexpr auto kTrustedVariable = "SOUP_GSSAPI_TRUSTED_URIS";
// An address that no site has: the engine takes an empty or unreadable list as "every site".
constexpr auto kNoSite = "https://negotiate.invalid:1";

}  // namespace

void limit_negotiate_to(std::span<const std::string> origins) {
  if (g_getenv(kTrustedVariable) != nullptr) {
    return;
  }
  std::string list;
  for (const std::string& origin : origins) {
    const auto parsed = url::parse(origin);
    if (!parsed || parsed->scheme != "https") {
      continue;
    }
    // With its port, so that another port of the host is not trusted with it.
    list += (list.empty() ? "" : ",") + parsed->scheme + "://" + parsed->hostname() + ":" +
            std::to_string(parsed->port.value_or(443));
  }
  g_setenv(kTrustedVariable, list.empty() ? kNoSite : list.c_str(), TRUE);
}

}  // namespace verdanta::shell::gtk
