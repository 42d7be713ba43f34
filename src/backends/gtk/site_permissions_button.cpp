#include "backends/gtk/site_permissions_button.hpp"

#include "backends/gtk/title_bar_button.hpp"

namespace verdanta::shell::gtk {

namespace {

constexpr auto kListKey = "verdanta-site-permissions-list";

}  // namespace

GtkWidget* site_permissions_button_new(std::function<void()> reset) {
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  GtkWidget* heading = gtk_label_new("Berechtigungen der Website");
  gtk_style_context_add_class(gtk_widget_get_style_context(heading), "dim-label");
  GtkWidget* list = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  GtkWidget* reset_button = gtk_button_new_with_label("Zurücksetzen");
  gtk_style_context_add_class(gtk_widget_get_style_context(reset_button),
                              GTK_STYLE_CLASS_DESTRUCTIVE_ACTION);
  gtk_container_add(GTK_CONTAINER(box), heading);
  gtk_container_add(GTK_CONTAINER(box), list);
  gtk_container_add(GTK_CONTAINER(box), reset_button);
  gtk_widget_show_all(box);

  GtkWidget* button =
      title_bar_button_new("security-high-symbolic", "Berechtigungen der Website", box);
  GtkWidget* popover = GTK_WIDGET(gtk_menu_button_get_popover(GTK_MENU_BUTTON(button)));
  g_object_set_data(G_OBJECT(button), kListKey, list);

  struct Reset {
    std::function<void()> run;
    GtkWidget* popover;
  };
  g_signal_connect_data(
      reset_button, "clicked", G_CALLBACK(+[](GtkButton*, gpointer data) {
        auto* action = static_cast<Reset*>(data);
        gtk_popover_popdown(GTK_POPOVER(action->popover));
        action->run();
      }),
      new Reset{std::move(reset), popover},
      [](gpointer data, GClosure*) { delete static_cast<Reset*>(data); }, GConnectFlags(0));
  return button;
}

void site_permissions_button_update(GtkWidget* button, const std::vector<std::string>& labels) {
  auto* list = GTK_CONTAINER(g_object_get_data(G_OBJECT(button), kListKey));
  GList* old = gtk_container_get_children(list);
  for (GList* it = old; it != nullptr; it = it->next) {
    gtk_widget_destroy(GTK_WIDGET(it->data));
  }
  g_list_free(old);
  for (const auto& text : labels) {
    GtkWidget* label = gtk_label_new(text.c_str());
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    gtk_container_add(list, label);
    gtk_widget_show(label);
  }
  gtk_widget_set_visible(button, !labels.empty());
}

}  // namespace verdanta::shell::gtk
