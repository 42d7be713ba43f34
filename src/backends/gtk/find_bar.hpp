#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace verdanta::shell::gtk {

// A hidden bar that finds text in the page of `view`: typing searches and counts the matches,
// Enter and Shift+Enter step forward and back, Esc or its close button hide it and clear the
// marks. The caller packs the returned widget above the view.
GtkWidget* find_bar_new(WebKitWebView* view);

// Shows the bar with its text selected, ready for typing.
void find_bar_open(GtkWidget* bar);

}  // namespace verdanta::shell::gtk
