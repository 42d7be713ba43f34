#pragma once

#include <optional>
#include <string>

#include <webkit2/webkit2.h>

namespace verdanta::shell::gtk {

// Lets a page of `view` fill the screen only right after the user's own click, key or touch in
// the view, and while it does, a notice names the server and Esc leaves. Without a server origin
// (the selection window) fullscreen is switched off. Popups need their own call.
void attach_fullscreen_guard(WebKitWebView* view, std::optional<std::string> server_origin);

}  // namespace verdanta::shell::gtk
