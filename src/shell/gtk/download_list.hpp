#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace verdanta::shell::gtk {

// A downloads button in `title_bar` that appears with the first download of `view` the user
// has placed. Its popover lists each one with its name, a progress bar and its size,
// "Abbrechen" while it runs, "Öffnen" and "Im Ordner zeigen" once it is complete, and why when
// it failed. A new download opens the popover, without taking the keys from the page.
void attach_download_list(GtkHeaderBar* title_bar, WebKitWebView* view);

}  // namespace verdanta::shell::gtk
