#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace verdanta::shell::gtk {

// A page of `view` opens the print dialog only on the user's own press in the view, one press
// for one dialog, so that after a cancel it needs a fresh one; one dialog at a time. The dialog
// a page caused takes no click on its print buttons for a moment. A page of the selection
// window (`server_page` false) never prints. Popups need their own call.
void attach_print_guard(WebKitWebView* view, bool server_page);

// The user's own print key or menu: the print dialog for `view` over `window`, unless one is
// already open for the view.
void print_for_user(GtkWindow* window, WebKitWebView* view);

}  // namespace verdanta::shell::gtk
