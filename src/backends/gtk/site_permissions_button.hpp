#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtk/gtk.h>

namespace verdanta::shell::gtk {

// A small title-bar button whose popover lists a server's permission decisions and offers
// "Zurücksetzen", which calls `reset`. Hidden while there is nothing to list.
GtkWidget* site_permissions_button_new(std::function<void()> reset);

// Shows `labels` in the list, one a line.
void site_permissions_button_update(GtkWidget* button, const std::vector<std::string>& labels);

}  // namespace verdanta::shell::gtk
