#pragma once

#include <string>
#include <string_view>

#include "base/result.hpp"

namespace verdanta::window_rules {

// The program's own link scheme: "verdanta:" followed by a server's address, as in
// "verdanta:https://server.example/mail/4711". "verdanta://…" is the asset origin's form and
// never a link.
inline constexpr std::string_view kLinkScheme = "verdanta:";

// The address a link or a command-line argument leads to: the text after "verdanta:" if it has
// the scheme, read with the address rules. Fails with their sentence, or with the link's own when
// the scheme is followed by "//". An address the rules accept keeps its path, query and fragment;
// "server.example" leads to "https://server.example/".
Result<std::string> link_address(std::string_view text);

}  // namespace verdanta::window_rules
