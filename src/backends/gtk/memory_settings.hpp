#pragma once

#include <webkit2/webkit2.h>

namespace verdanta::shell::gtk {

// A web context over the window's own data manager, with caches that fit the window: the
// selection window shows one local page and keeps none for browsing; a server window is a
// browser for its server. Each window keeps its own context, so profiles never share browser
// data or a network session.
WebKitWebContext* new_window_context(WebKitWebsiteDataManager* data, bool selection_window);

}  // namespace verdanta::shell::gtk
