#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <WebView2.h>

#include <cstdint>
#include <functional>
#include <string>

#include "backends/win32/event_tokens.hpp"
#include "base/result.hpp"

namespace verdanta::shell::win32 {

// Reads the count of unread items that a server window's own view tells: through the badge
// calls the client gives its top document (`navigator.setAppBadge(n)`,
// `navigator.clearAppBadge()`, carried on the web message channel, which serves nothing else in
// a server window) and from a count at the start of the document's title. Only documents of
// `server_origin` count. Set up before the view's first load, on the UI thread; `on_count` runs
// there with the window's count, clamped, whenever it changes. The handlers' tokens go into
// `tokens`.
Result<void> watch_unread(ICoreWebView2* view, std::string server_origin, EventTokens& tokens,
                          std::function<void(std::int64_t)> on_count);

}  // namespace verdanta::shell::win32
