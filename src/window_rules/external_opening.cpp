#include "window_rules/external_opening.hpp"

#include <algorithm>
#include <array>
#include <iostream>
#include <string_view>

#include "url/percent_encoding.hpp"

namespace verdanta::window_rules {

namespace {

// file:, data:, javascript: and custom schemes never leave the window: handing them to the
// desktop could run local programs or open local files on a server's say-so.
constexpr std::array<std::string_view, 4> kExternalSchemes = {"http", "https", "mailto", "tel"};

// The header fields of a mailto: address that only fill in the message's text and recipients.
constexpr std::array<std::string_view, 6> kMessageFields = {"to",      "cc",   "bcc",
                                                            "subject", "body", "in-reply-to"};

bool is_message_field(std::string_view field) {
  std::string name = url::percent_decode(field.substr(0, field.find('=')));
  std::ranges::transform(name, name.begin(), [](unsigned char c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  });
  return std::ranges::find(kMessageFields, name) != kMessageFields.end();
}

}  // namespace

url::Url address_for_desktop(const url::Url& address) {
  if (address.scheme != "mailto" || !address.query) {
    return address;
  }
  url::Url kept = address;
  std::string query;
  std::string_view rest = *address.query;
  for (;;) {
    const auto end = rest.find('&');
    if (const auto field = rest.substr(0, end); is_message_field(field)) {
      query += query.empty() ? "" : "&";
      query += field;
    }
    if (end == std::string_view::npos) {
      break;
    }
    rest.remove_prefix(end + 1);
  }
  kept.query = query.empty() ? std::nullopt : std::optional(query);
  return kept;
}

bool can_open_externally(const url::Url& address) {
  return std::find(kExternalSchemes.begin(), kExternalSchemes.end(), address.scheme) !=
         kExternalSchemes.end();
}

void open_externally(shell::Shell& shell, const url::Url& address) {
  if (!can_open_externally(address)) {
    return;
  }
  if (auto opened = shell.open_in_default_application(address_for_desktop(address).href());
      !opened) {
    std::cerr << kOpeningFailed << opened.error() << '\n';
  }
}

}  // namespace verdanta::window_rules
