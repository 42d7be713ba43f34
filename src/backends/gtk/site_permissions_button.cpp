/*
 * Builds a title-bar button whose popover lists decisions, and rebuilds that list on demand. The
 * constructor function lays out the popover and attaches a Lines state to the button; the update
 * function finds the list through that state and makes one row per label. A click on a row or on
 * the reset button closes the popover first, then calls the owner's callback. The list does not
 * change by itself afterwards: the owner has to pass new labels.
 */
#include "backends/gtk/site_permissions_button.hpp"

#include "backends/gtk/object_state.hpp"
#include "backends/gtk/title_bar_button.hpp"
#include "window_rules/view_sentences.hpp"

namespace verdanta::shell::gtk {

namespace {

// What the button's lines show and do; the button carries it.
struct Lines {
  GtkWidget* list;
  std::function<void(std::size_t)> reset_one;
  GtkWidget* popover;
};

// The forget button of one line. It sits in the button's popover, which goes before the button's
// lines do.
struct ForgetOne {
  const Lines* lines;
  // Position in the labels of the latest update, so the owner must keep its decisions in that same
  // order until the next one.
  std::size_t index;
};

}  // namespace

GtkWidget* site_permissions_button_new(std::function<void()> reset,
                                       std::function<void(std::size_t)> reset_one) {
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  GtkWidget* heading = gtk_label_new(window_rules::kSitePermissionsTitle.data());
  gtk_style_context_add_class(gtk_widget_get_style_context(heading), "dim-label");
  GtkWidget* list = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  GtkWidget* reset_button = gtk_button_new_with_label(window_rules::kResetButton.data());
  gtk_style_context_add_class(gtk_widget_get_style_context(reset_button),
                              GTK_STYLE_CLASS_DESTRUCTIVE_ACTION);
  gtk_container_add(GTK_CONTAINER(box), heading);
  gtk_container_add(GTK_CONTAINER(box), list);
  gtk_container_add(GTK_CONTAINER(box), reset_button);
  // Opening the popover shows only the popover itself, so its content must be visible beforehand.
  gtk_widget_show_all(box);

  GtkWidget* button = title_bar_button_new("security-high-symbolic",
                                           window_rules::kSitePermissionsTitle.data(), box);
  GtkWidget* popover = GTK_WIDGET(gtk_menu_button_get_popover(GTK_MENU_BUTTON(button)));
  ObjectState<Lines>::attach(button, list, std::move(reset_one), popover);
  // The line's buttons come first in the popover; Return still resets all, as before.
  g_signal_connect_after(popover, "show", G_CALLBACK(+[](GtkWidget*, gpointer reset_all) {
                           gtk_widget_grab_focus(GTK_WIDGET(reset_all));
                         }),
                         reset_button);

  struct Reset {
    std::function<void()> run;
    GtkWidget* popover;
  };
  // The connection owns the Reset: GLib runs the deleter below when the handler goes, at the
  // latest with the button.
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
  // There is no check for null: `button` must come from site_permissions_button_new(), which
  // attaches the state.
  const auto* lines = ObjectState<Lines>::of(button);
  auto* list = GTK_CONTAINER(lines->list);
  // This list is a copy of the container's children, so destroying them while walking it is fine;
  // only its nodes are left to free.
  GList* old = gtk_container_get_children(list);
  for (GList* it = old; it != nullptr; it = it->next) {
    gtk_widget_destroy(GTK_WIDGET(it->data));
  }
  g_list_free(old);
  // Rows are numbered afresh each time. For three labels the last row carries 2 and calls
  // reset_one(2); once the first decision is gone, an update with two labels numbers the rest 0
  // and 1.
  for (std::size_t index = 0; index < labels.size(); ++index) {
    GtkWidget* line = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    GtkWidget* label = gtk_label_new(labels[index].c_str());
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    gtk_widget_set_hexpand(label, TRUE);
    GtkWidget* forget = gtk_button_new_from_icon_name("edit-clear-symbolic", GTK_ICON_SIZE_MENU);
    gtk_button_set_relief(GTK_BUTTON(forget), GTK_RELIEF_NONE);
    gtk_widget_set_tooltip_text(forget, "Diese Entscheidung zurücksetzen");
    g_signal_connect_data(
        forget, "clicked", G_CALLBACK(+[](GtkButton*, gpointer data) {
          const auto* action = static_cast<ForgetOne*>(data);
          // Everything needed from the row is read before or for the call below, as reset_one may
          // lead to an update that destroys this row.
          gtk_popover_popdown(GTK_POPOVER(action->lines->popover));
          action->lines->reset_one(action->index);
        }),
        new ForgetOne{lines, index},
        [](gpointer data, GClosure*) { delete static_cast<ForgetOne*>(data); }, GConnectFlags(0));
    gtk_container_add(GTK_CONTAINER(line), label);
    gtk_container_add(GTK_CONTAINER(line), forget);
    gtk_container_add(list, line);
    gtk_widget_show_all(line);
  }
  // An empty list hides the button, and the first label brings it back; its exclusion from
  // show_all does not affect this direct call.
  gtk_widget_set_visible(button, !labels.empty());
}

}  // namespace verdanta::shell::gtk
