#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <webkit2/webkit2.h>

namespace verdanta::shell::gtk {

// What a page of `view` shows with the Notification API, once its server may, becomes a desktop
// notification of the program, titled by `notice_title` from the page's title for it (the title
// as it is when that is empty). A click raises the view's window and reaches the page as the
// notification's click; the page's close() withdraws it, and so does closing the view.
void attach_web_notifications(WebKitWebView* view,
                              std::function<std::string(std::string_view)> notice_title);

}  // namespace verdanta::shell::gtk
