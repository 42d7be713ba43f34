#pragma once

#include <gtk/gtk.h>

namespace verdanta::shell::gtk {

// A question bar with a wrapping label for the question and two buttons, the answer the user is
// asked for last; hidden until shown, whatever show_all does to its window. `question` receives
// the label.
GtkWidget* question_bar_new(const char* refuse, int refuse_response, const char* accept,
                            int accept_response, GtkWidget** question);

}  // namespace verdanta::shell::gtk
