#include "backends/gtk/question_bar.hpp"

namespace verdanta::shell::gtk {

GtkWidget* question_bar_new(const char* refuse, int refuse_response, const char* accept,
                            int accept_response, GtkWidget** question) {
  GtkWidget* bar =
      gtk_info_bar_new_with_buttons(refuse, refuse_response, accept, accept_response, nullptr);
  gtk_info_bar_set_message_type(GTK_INFO_BAR(bar), GTK_MESSAGE_QUESTION);
  *question = gtk_label_new("");
  gtk_label_set_line_wrap(GTK_LABEL(*question), TRUE);
  gtk_label_set_xalign(GTK_LABEL(*question), 0);
  gtk_container_add(GTK_CONTAINER(gtk_info_bar_get_content_area(GTK_INFO_BAR(bar))), *question);
  gtk_widget_show(*question);
  // Shown only while it asks; show_all of the window leaves it as it is.
  gtk_widget_set_no_show_all(bar, TRUE);
  return bar;
}

}  // namespace verdanta::shell::gtk
