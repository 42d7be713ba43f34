#include "backends/gtk/window_close.hpp"

#include <gtk/gtk.h>

namespace verdanta::shell::gtk {

namespace {

// A dialog still runs a loop of its own while it goes: a few more turns of the main loop at most.
constexpr int kCloseAttempts = 50;

// The dialog whose modal grab holds `window`, if any.
GtkDialog* holding_dialog(GtkWindow* window) {
  GtkWidget* grab = gtk_window_group_get_current_grab(gtk_window_get_group(window));
  GtkWidget* holder = grab != nullptr ? gtk_widget_get_toplevel(grab) : nullptr;
  return holder != nullptr && holder != GTK_WIDGET(window) && GTK_IS_DIALOG(holder)
             ? GTK_DIALOG(holder)
             : nullptr;
}

struct Closing {
  GtkWidget* window;  // weak: nullptr once it has gone
  int attempts_left = kCloseAttempts;
};

gboolean close_when_free(gpointer data) {
  auto* closing = static_cast<Closing*>(data);
  if (closing->window == nullptr) {
    delete closing;
    return G_SOURCE_REMOVE;
  }
  GtkDialog* dialog = holding_dialog(GTK_WINDOW(closing->window));
  if (dialog != nullptr && --closing->attempts_left > 0) {
    gtk_dialog_response(dialog, GTK_RESPONSE_CANCEL);
    return G_SOURCE_CONTINUE;
  }
  if (dialog == nullptr) {
    gtk_window_close(GTK_WINDOW(closing->window));
  }
  g_object_remove_weak_pointer(G_OBJECT(closing->window),
                               reinterpret_cast<gpointer*>(&closing->window));
  delete closing;
  return G_SOURCE_REMOVE;
}

void on_event(GdkEvent* event, gpointer) {
  GtkWidget* target = event->type == GDK_DELETE ? gtk_get_event_widget(event) : nullptr;
  if (target != nullptr && GTK_IS_WINDOW(target) && holding_dialog(GTK_WINDOW(target))) {
    auto* closing = new Closing{target};
    g_object_add_weak_pointer(G_OBJECT(target), reinterpret_cast<gpointer*>(&closing->window));
    g_idle_add(close_when_free, closing);
    return;
  }
  gtk_main_do_event(event);
}

}  // namespace

void close_windows_over_their_dialogs() {
  gdk_event_handler_set(on_event, nullptr, nullptr);
}

}  // namespace verdanta::shell::gtk
