#include "backends/gtk/fullscreen_guard.hpp"

#include "backends/gtk/object_state.hpp"
#include "backends/gtk/user_input.hpp"
#include "window_rules/fullscreen_notice.hpp"

namespace verdanta::shell::gtk {

namespace {

// The notice goes after a while so that it does not cover the page for good.
constexpr guint kNoticeMilliseconds = 5000;

// Runs in a world of its own, where the page's script cannot replace exitFullscreen.
constexpr auto kExitScript = "document.exitFullscreen()";
constexpr auto kExitWorld = "verdanta-fullscreen";

struct Guard {
  std::string notice_text;
  GtkWidget* notice = nullptr;  // a popup window while the page is fullscreen
  guint notice_timeout = 0;

  ~Guard() { hide_notice(); }

  void hide_notice() {
    if (notice_timeout != 0) {
      g_source_remove(notice_timeout);
      notice_timeout = 0;
    }
    if (notice != nullptr) {
      gtk_widget_destroy(notice);
      notice = nullptr;
    }
  }
};

Guard* guard_of(WebKitWebView* view) {
  return ObjectState<Guard>::of(view);
}

void leave_fullscreen(WebKitWebView* view) {
  webkit_web_view_evaluate_javascript(view, kExitScript, -1, kExitWorld, nullptr, nullptr, nullptr,
                                      nullptr);
}

// Esc reaches the window whichever widget has the focus, before the page sees it.
gboolean on_window_key(GtkWidget*, GdkEventKey* event, gpointer view) {
  if (event->keyval != GDK_KEY_Escape) {
    return FALSE;
  }
  leave_fullscreen(WEBKIT_WEB_VIEW(view));
  return TRUE;
}

// At the top of the screen the window is about to fill.
void show_notice(Guard& guard, GtkWidget* toplevel) {
  guard.hide_notice();
  GtkWidget* label = gtk_label_new(guard.notice_text.c_str());
  g_object_set(label, "margin", 12, nullptr);
  guard.notice = gtk_window_new(GTK_WINDOW_POPUP);
  // The title repeats the text for those who look at windows, not at pixels.
  gtk_window_set_title(GTK_WINDOW(guard.notice), guard.notice_text.c_str());
  gtk_window_set_transient_for(GTK_WINDOW(guard.notice), GTK_WINDOW(toplevel));
  gtk_container_add(GTK_CONTAINER(guard.notice), label);
  gtk_widget_show_all(guard.notice);
  int width = 0;
  int height = 0;
  gtk_window_get_size(GTK_WINDOW(guard.notice), &width, &height);
  GdkRectangle screen{};
  gdk_monitor_get_geometry(gdk_display_get_monitor_at_window(gtk_widget_get_display(toplevel),
                                                             gtk_widget_get_window(toplevel)),
                           &screen);
  gtk_window_move(GTK_WINDOW(guard.notice), screen.x + (screen.width - width) / 2, screen.y + 24);
  guard.notice_timeout = g_timeout_add(
      kNoticeMilliseconds,
      [](gpointer data) {
        auto* timed_out = static_cast<Guard*>(data);
        timed_out->notice_timeout = 0;
        timed_out->hide_notice();
        return G_SOURCE_REMOVE;
      },
      &guard);
}

// True keeps the window as it is; the page, which the engine has already let in, is sent out.
gboolean on_enter_fullscreen(WebKitWebView* view, gpointer) {
  Guard* guard = guard_of(view);
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
  // Fullscreen answers no question, so it uses up no press.
  if (!user_input_of(view).is_recent() || !GTK_IS_WINDOW(toplevel)) {
    leave_fullscreen(view);
    return TRUE;
  }
  show_notice(*guard, toplevel);
  // Connected while the page is fullscreen only.
  g_signal_connect_object(toplevel, "key-press-event", G_CALLBACK(on_window_key), view,
                          GConnectFlags(0));
  return FALSE;
}

gboolean on_leave_fullscreen(WebKitWebView* view, gpointer) {
  guard_of(view)->hide_notice();
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
  if (GTK_IS_WINDOW(toplevel)) {
    g_signal_handlers_disconnect_by_func(toplevel, reinterpret_cast<gpointer>(on_window_key), view);
  }
  return FALSE;
}

}  // namespace

void attach_fullscreen_guard(WebKitWebView* view, std::optional<std::string> server_origin) {
  if (!server_origin) {
    webkit_settings_set_enable_fullscreen(webkit_web_view_get_settings(view), FALSE);
    return;
  }
  ObjectState<Guard>::attach(view, window_rules::fullscreen_notice(*server_origin), nullptr, 0U);
  user_input_of(view);  // watched from now on
  g_signal_connect(view, "enter-fullscreen", G_CALLBACK(on_enter_fullscreen), nullptr);
  g_signal_connect(view, "leave-fullscreen", G_CALLBACK(on_leave_fullscreen), nullptr);
}

}  // namespace verdanta::shell::gtk
