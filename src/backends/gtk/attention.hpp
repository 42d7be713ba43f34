#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace verdanta::shell::gtk {

// A window that is not focused when its page shows a notification asks for the user's attention
// (the urgency hint) until it is focused. Attach before the view's notification handler, which
// ends the signal. Lives as long as the window.
void attach_attention(GtkWindow* window, WebKitWebView* view);

}  // namespace verdanta::shell::gtk
