#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <webkit2/webkit2.h>

namespace verdanta::shell::gtk {

// What a page of `view` shows with the Notification API, once its server may, becomes a desktop
// notification of the program: the page's title after the host of `server_origin`, titled further
// by `notice_title` (the title as it is when that is empty), a few at a time at most. A click
// raises the view's window and reaches the page as the notification's click; the page's close()
// withdraws it, and so does closing the view. A notice the desktop closes is closed for the page.
void attach_web_notifications(WebKitWebView* view, std::string server_origin,
                              std::function<std::string(std::string_view)> notice_title);

// The popup's notices are sent as those of `window_view`'s and count with them.
void attach_popup_web_notifications(WebKitWebView* window_view, WebKitWebView* popup_view);

}  // namespace verdanta::shell::gtk
