#pragma once

#include <optional>
#include <string>

#include <webkit2/webkit2.h>

#include "window_rules/page_origins.hpp"

namespace verdanta::shell::gtk {

// The engine names no frame when a page asks for a permission, a download or a popup, so what a
// view's page may do in its server's name is judged from what this watch has seen: the view's
// address and the frames that loaded into its page. The one place that watches frames; every
// view of a window, popups included, gets it first, before any handler that decides a response.
void watch_frames(WebKitWebView* view, std::optional<std::string> server_origin);

// The origin of the server whose window the view belongs to; nothing for the selection window
// and for a view that was never watched.
std::optional<std::string> watched_server(WebKitWebView* view);

// Whether a frame of another origin has loaded into the page since it was shown; true for a view
// that was never watched.
bool holds_foreign_frame(WebKitWebView* view);

// The positive sign that the server's own document acts in `view`: it shows a page of its
// server and holds no frame of another origin (window_rules::is_server_document). False in an
// about:blank popup, in the selection window and in a view that was never watched.
bool server_document_acts(WebKitWebView* view);

// What the watch has seen of the page of `view` (its address and frames); nothing for a view
// that was never watched or has no server.
std::optional<window_rules::ShownPage> shown_page(WebKitWebView* view);

}  // namespace verdanta::shell::gtk
