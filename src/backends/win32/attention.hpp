#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <WebView2.h>

#include <functional>

#include "backends/win32/event_tokens.hpp"
#include "base/result.hpp"

namespace verdanta::shell::win32 {

// Flashes `window`'s caption and taskbar button until the window comes to the foreground; a
// window already there is left alone.
void flash_until_focused(HWND window);

// Calls `on_notification` whenever the page of `view` shows a notification, which the runtime
// still shows itself. A runtime too old to tell (before the notification event) tells nothing.
// On the UI thread; the handler's token goes into `tokens`.
Result<void> watch_notifications(ICoreWebView2* view, EventTokens& tokens,
                                 std::function<void()> on_notification);

}  // namespace verdanta::shell::win32
