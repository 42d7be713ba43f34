/*
 * Keeps one press record per web view: the first request attaches it and connects the handlers,
 * later ones return it.
 */
#include "backends/gtk/user_input.hpp"

#include "backends/gtk/object_state.hpp"

namespace verdanta::shell::gtk {

namespace {

gboolean on_input(GtkWidget*, GdkEvent* event, gpointer data) {
  // "touch-event" also brings moves and ends, and a double click adds GDK_2BUTTON_PRESS; neither
  // counts as a new press.
  if (event->type == GDK_BUTTON_PRESS || event->type == GDK_KEY_PRESS ||
      event->type == GDK_TOUCH_BEGIN) {
    static_cast<window_rules::UserInput*>(data)->noted();
  }
  // TRUE would stop the event before the view handles it.
  return FALSE;
}

}  // namespace

window_rules::UserInput& user_input_of(WebKitWebView* view) {
  using Input = ObjectState<window_rules::UserInput>;
  if (auto* input = Input::of(view)) {
    return *input;
  }
  auto* input = &Input::attach(view);
  gtk_widget_add_events(GTK_WIDGET(view),
                        GDK_BUTTON_PRESS_MASK | GDK_KEY_PRESS_MASK | GDK_TOUCH_MASK);
  for (const char* signal : {"button-press-event", "key-press-event", "touch-event"}) {
    g_signal_connect(view, signal, G_CALLBACK(on_input), input);
  }
  return *input;
}

}  // namespace verdanta::shell::gtk
