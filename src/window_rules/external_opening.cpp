#include "window_rules/external_opening.hpp"

#include <algorithm>
#include <array>
#include <iostream>
#include <string_view>

namespace verdanta::window_rules {

namespace {

// file:, data:, javascript: and custom schemes never leave the window: handing them to the
// desktop could run local programs or open local files on a server's say-so.
constexpr std::array<std::string_view, 4> kExternalSchemes = {"http", "https", "mailto", "tel"};

}  // namespace

bool can_open_externally(const url::Url& address) {
  return std::find(kExternalSchemes.begin(), kExternalSchemes.end(), address.scheme) !=
         kExternalSchemes.end();
}

void open_externally(shell::Shell& shell, const url::Url& address) {
  if (!can_open_externally(address)) {
    return;
  }
  if (auto opened = shell.open_in_default_application(address.href()); !opened) {
    std::cerr << "Adresse konnte nicht geöffnet werden: " << opened.error() << '\n';
  }
}

}  // namespace verdanta::window_rules
