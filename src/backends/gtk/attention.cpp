#include "backends/gtk/attention.hpp"

namespace verdanta::shell::gtk {
namespace {

// FALSE lets the notification go on to the handler that shows it.
gboolean on_notification(WebKitWebView*, WebKitNotification*, gpointer window) {
  if (!gtk_window_is_active(GTK_WINDOW(window))) {
    gtk_window_set_urgency_hint(GTK_WINDOW(window), TRUE);
  }
  return FALSE;
}

void on_active(GtkWindow* window, GParamSpec*, gpointer) {
  if (gtk_window_is_active(window)) {
    gtk_window_set_urgency_hint(window, FALSE);
  }
}

}  // namespace

void attach_attention(GtkWindow* window, WebKitWebView* view) {
  // Both go with the window: the view is inside it.
  g_signal_connect_object(view, "show-notification", G_CALLBACK(on_notification), window,
                          GConnectFlags(0));
  g_signal_connect(window, "notify::is-active", G_CALLBACK(on_active), nullptr);
}

}  // namespace verdanta::shell::gtk
