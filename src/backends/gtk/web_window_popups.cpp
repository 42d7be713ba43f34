#include "backends/gtk/web_window_private.hpp"

#include "backends/gtk/download_list.hpp"
#include "backends/gtk/permission_bar.hpp"
#include "backends/gtk/sign_in_bar.hpp"
#include "backends/gtk/web_notifications.hpp"

namespace verdanta::shell::gtk {
namespace {

void on_popup_destroyed(GtkWidget* popup, gpointer data) {
  static_cast<WebWindowPrivate*>(data)->popups.erase(popup);
}

// A popup shares its opener's web context (the engine needs that for `window.opener`), so it
// shows the same server with the same browser data, and it is held to the same rules.
WebKitWebView* open_popup(WebWindowPrivate& self, WebKitWebView* opener, ViewStart start) {
  auto* popup_view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_related_view(opener));
  guard_view(self, popup_view, start);
  GtkWidget* popup = new_popup_frame(self);
  // The window's decisions, downloads list and notices serve its popups too.
  GtkWidget* content = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(content), GTK_WIDGET(popup_view), TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(popup), content);
  attach_popup_permission_bar(self.view, GTK_BOX(content), popup_view);
  attach_sign_in_bar(popup_view);
  list_downloads_of(self.view, popup_view);
  attach_popup_web_notifications(self.view, popup_view);
  self.popups.insert(popup);
  g_signal_connect(popup, "destroy", G_CALLBACK(on_popup_destroyed), &self);
  g_signal_connect_swapped(popup_view, "ready-to-show", G_CALLBACK(gtk_widget_show_all), popup);
  g_signal_connect_swapped(popup_view, "close", G_CALLBACK(gtk_widget_destroy), popup);
  return popup_view;
}

}  // namespace

PopupHost popup_host(WebWindowPrivate& self) {
  return
      [&self](WebKitWebView* opener, ViewStart start) { return open_popup(self, opener, start); };
}

void destroy_popups(WebWindowPrivate& self) {
  for (GtkWidget* popup : std::set(self.popups)) {
    gtk_widget_destroy(popup);
  }
}

}  // namespace verdanta::shell::gtk
