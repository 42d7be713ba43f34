#pragma once

#include <string>

#include "shell/bridge_page_script.hpp"

namespace verdanta::shell {

// The word that starts a badge message on the web message channel: "verdanta-badge 12".
inline constexpr const char* kBadgeMessageWord = "verdanta-badge";

// The page's side of the unread count: `navigator.setAppBadge(n)` and `navigator.clearAppBadge()`,
// checked as the engine's own would check them, for engines that do not pass them on. A count
// leaves the page as text: with document_events in the detail of a `verdanta-badge` event (for a
// relay in an isolated world), with web_messages as "verdanta-badge <count>" on the top
// document's message channel. Added to the top document only.
std::string badge_page_script(BridgeTransport transport);

}  // namespace verdanta::shell
