#include "backends/gtk/user_input.hpp"

namespace verdanta::shell::gtk {

namespace {

constexpr auto kInputKey = "verdanta-user-input";

gboolean on_input(GtkWidget*, GdkEvent* event, gpointer data) {
  if (event->type == GDK_BUTTON_PRESS || event->type == GDK_KEY_PRESS ||
      event->type == GDK_TOUCH_BEGIN) {
    static_cast<window_rules::UserInput*>(data)->noted();
  }
  return FALSE;
}

}  // namespace

window_rules::UserInput& user_input_of(WebKitWebView* view) {
  if (auto* input =
          static_cast<window_rules::UserInput*>(g_object_get_data(G_OBJECT(view), kInputKey))) {
    return *input;
  }
  auto* input = new window_rules::UserInput();
  g_object_set_data_full(G_OBJECT(view), kInputKey, input,
                         [](gpointer data) { delete static_cast<window_rules::UserInput*>(data); });
  gtk_widget_add_events(GTK_WIDGET(view),
                        GDK_BUTTON_PRESS_MASK | GDK_KEY_PRESS_MASK | GDK_TOUCH_MASK);
  for (const char* signal : {"button-press-event", "key-press-event", "touch-event"}) {
    g_signal_connect(view, signal, G_CALLBACK(on_input), input);
  }
  return *input;
}

}  // namespace verdanta::shell::gtk
