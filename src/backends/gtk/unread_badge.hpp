#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <webkit2/webkit2.h>

namespace verdanta::shell::gtk {

// Reads the count of unread items that a server window's pages tell: through the badge calls
// the client gives every page (`navigator.setAppBadge(n)`, `navigator.clearAppBadge()`, which
// WebKitGTK does not pass on) and from a count at the start of the view's title. Only top
// documents of `server_origin` count; frames never reach the count. `content` is the view's
// content manager, before its first load. `on_count` runs on the UI thread with the window's
// count, clamped, whenever it changes. Lives as long as the view.
void attach_unread_badge(WebKitUserContentManager* content, WebKitWebView* view,
                         std::string server_origin, std::function<void(std::int64_t)> on_count);

}  // namespace verdanta::shell::gtk
