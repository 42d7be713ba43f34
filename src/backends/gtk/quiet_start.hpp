#pragma once

#include <chrono>
#include <functional>

#include <gtk/gtk.h>

namespace verdanta::shell::gtk {

// Makes `widget` (a bar's buttons, a dialog's name field, or the box that holds buttons whose
// sensitivity their dialog decides) take no click or key for `quiet` from now: insensitive until
// then, and is_quiet() true for handlers that must not count what still reaches them. `over`
// runs once the widget takes input again. A second call starts the time again. Ends with the
// widget.
void start_quiet(GtkWidget* widget, std::chrono::milliseconds quiet,
                 std::function<void()> over = {});

// True while `widget` is in a quiet time that start_quiet() began.
bool is_quiet(GtkWidget* widget);

}  // namespace verdanta::shell::gtk
