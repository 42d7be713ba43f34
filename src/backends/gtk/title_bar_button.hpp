#pragma once

#include <gtk/gtk.h>

namespace verdanta::shell::gtk {

// A small icon button for the title bar that opens a popover holding `content`, which gets the
// popover's margin. Hidden until its owner shows it; a window's show_all leaves it alone.
GtkWidget* title_bar_button_new(const char* icon, const char* tooltip, GtkWidget* content);

}  // namespace verdanta::shell::gtk
