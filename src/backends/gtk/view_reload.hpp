#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace verdanta::shell::gtk {

// Reloads the page of `view` through the engine, so that no script of the page can stop it; with
// `past_cache` every cache on the way is asked past. A web process that has stopped answering is
// ended first, since it would never start the load. On the offline page a reload tries the server
// again, as the page's own retry link does.
void reload_view(WebKitWebView* view, bool past_cache);

// Packs `bar` into `content` right above `view` and below any menu.
void pack_above_view(GtkBox* content, GtkWidget* bar, WebKitWebView* view);

// Shows a bar above `view` while its web process does not answer, with a button that ends that
// process and loads the page again.
void attach_unresponsive_bar(GtkBox* content, WebKitWebView* view);

}  // namespace verdanta::shell::gtk
