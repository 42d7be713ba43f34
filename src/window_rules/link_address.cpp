/*
 * Turns the text of a link or argument into the address to load: white space and the link scheme
 * are stripped, the address rules judge the rest and give its origin, and the URL parser then
 * supplies the full address.
 */
#include "window_rules/link_address.hpp"

#include <algorithm>
#include <cctype>

#include "check/address_rules.hpp"
#include "text/text_cleaning.hpp"
#include "url/url.hpp"

namespace verdanta::window_rules {
namespace {

bool has_link_scheme(std::string_view text) {
  return text.size() >= kLinkScheme.size() &&
         std::ranges::equal(text.substr(0, kLinkScheme.size()), kLinkScheme, [](char a, char b) {
           // Only the text is lowered, so "VERDANTA:" matches too, as long as kLinkScheme itself
           // stays in lower case.
           return std::tolower(static_cast<unsigned char>(a)) == b;
         });
}

}  // namespace

Result<std::string> link_address(std::string_view text) {
  std::string_view address = text::trim_white_space(text);
  if (has_link_scheme(address)) {
    address.remove_prefix(kLinkScheme.size());
    if (address.starts_with("//")) {
      return fail(
          "Das ist kein Verdanta-Link: Nach „verdanta:“ folgt die Adresse des Servers, etwa "
          "„verdanta:https://server.example/“.");
    }
  }
  auto origin = check::address_to_origin(address);
  if (!origin) {
    return fail(origin.error());
  }
  // The rules read an address without a scheme as https; the whole address is read the same way.
  const std::string whole = address.find("://") == std::string_view::npos
                                ? "https://" + std::string(address)
                                : std::string(address);
  const auto parsed = url::parse(whole);
  // The parsed address counts only when its origin is the one the rules accepted. If the two
  // readings differ, or parsing fails, the origin's start page is returned instead.
  if (parsed && parsed->origin() == *origin) {
    return parsed->href();
  }
  return *origin + "/";
}

}  // namespace verdanta::window_rules
