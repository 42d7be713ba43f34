#include "backends/gtk/zoom_indicator.hpp"

#include "window_rules/zoom_indicator.hpp"

namespace verdanta::shell::gtk {

GtkWidget* zoom_indicator_new(GtkHeaderBar* title_bar, std::function<void()> reset) {
  GtkWidget* button = gtk_button_new_with_label("");
  gtk_widget_set_tooltip_text(button, window_rules::kZoomIndicatorTooltip);
  // Flat like the other title-bar buttons, so that it keeps the title bar's colours.
  gtk_style_context_add_class(gtk_widget_get_style_context(button), "flat");
  gtk_widget_set_no_show_all(button, TRUE);
  g_signal_connect_data(
      button, "clicked", G_CALLBACK(+[](GtkButton*, gpointer data) {
        (*static_cast<std::function<void()>*>(data))();
      }),
      new std::function<void()>(std::move(reset)),
      [](gpointer data, GClosure*) { delete static_cast<std::function<void()>*>(data); },
      GConnectFlags(0));
  gtk_header_bar_pack_end(title_bar, button);
  return button;
}

void zoom_indicator_show(GtkWidget* indicator, int percent) {
  const auto text = window_rules::zoom_indicator_text(percent);
  if (text) {
    gtk_button_set_label(GTK_BUTTON(indicator), text->c_str());
  }
  gtk_widget_set_visible(indicator, text.has_value());
}

}  // namespace verdanta::shell::gtk
