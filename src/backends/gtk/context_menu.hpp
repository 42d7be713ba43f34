#pragma once

#include <webkit2/webkit2.h>

namespace verdanta::shell::gtk {

// Trims the engine's context menu of `view` and speaks German in it. A server window keeps the
// engine's items but those that open a new window or the inspector, and gets "Link im Browser
// öffnen" and "Link-Adresse kopieren" on web links; the selection window (`server_window`
// false) keeps only the items that edit text.
void attach_context_menu(WebKitWebView* view, bool server_window);

}  // namespace verdanta::shell::gtk
