#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace verdanta::shell::gtk {

// A server window the user closes while downloads listed for it run asks first. "Im Hintergrund
// fortsetzen" hides the window until the last of them has ended and the desktop has closed their
// notices, and closes it then: the program goes on meanwhile, even without another window, and a
// click on a notice shows the window with its list again (it then stays). "Downloads abbrechen"
// cancels them and closes the window. Attach after the window's downloads list; lives as long as
// the window.
void ask_before_closing_with_downloads(GtkWindow* window, WebKitWebView* view);

}  // namespace verdanta::shell::gtk
