#pragma once

#include <functional>

#include <gtk/gtk.h>

namespace verdanta::shell::gtk {

// A button in `title_bar` that shows the page's zoom while it is not the normal size; a click
// runs `reset`.
GtkWidget* zoom_indicator_new(GtkHeaderBar* title_bar, std::function<void()> reset);

// Shows `percent` on the indicator, or hides it at the normal size.
void zoom_indicator_show(GtkWidget* indicator, int percent);

}  // namespace verdanta::shell::gtk
