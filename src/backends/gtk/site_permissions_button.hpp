#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include <gtk/gtk.h>

namespace verdanta::shell::gtk {

// A small title-bar button whose popover lists a server's permission decisions, each with a
// button of its own that calls `reset_one` with its line's index, and offers "Zurücksetzen" for
// all, which calls `reset` and has the keys when the popover opens. Hidden while there is
// nothing to list.
GtkWidget* site_permissions_button_new(std::function<void()> reset,
                                       std::function<void(std::size_t)> reset_one);

// Shows `labels` in the list, one a line.
void site_permissions_button_update(GtkWidget* button, const std::vector<std::string>& labels);

}  // namespace verdanta::shell::gtk
