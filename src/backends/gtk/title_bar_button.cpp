#include "backends/gtk/title_bar_button.hpp"

namespace verdanta::shell::gtk {

GtkWidget* title_bar_button_new(const char* icon, const char* tooltip, GtkWidget* content) {
  GtkWidget* button = gtk_menu_button_new();
  gtk_button_set_image(GTK_BUTTON(button),
                       gtk_image_new_from_icon_name(icon, GTK_ICON_SIZE_BUTTON));
  gtk_widget_set_tooltip_text(button, tooltip);
  g_object_set(content, "margin", 12, nullptr);
  // Flat like the window's own buttons, so that the icon keeps the title bar's colours.
  gtk_style_context_add_class(gtk_widget_get_style_context(button), "flat");
  GtkWidget* popover = gtk_popover_new(button);
  gtk_container_add(GTK_CONTAINER(popover), content);
  gtk_menu_button_set_popover(GTK_MENU_BUTTON(button), popover);
  gtk_widget_set_no_show_all(button, TRUE);
  return button;
}

}  // namespace verdanta::shell::gtk
