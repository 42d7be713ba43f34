/*
 * Holds back the closing of a window whose view still has running downloads and lets a modal
 * question decide. The delete handler only blocks the close and shows the dialog; the answer
 * handler, run later, destroys the window, hides it until the downloads are done, or leaves it
 * open.
 */
#include "backends/gtk/download_close.hpp"

#include "backends/gtk/download_list.hpp"

namespace verdanta::shell::gtk {
namespace {

// Both are positive because GTK's own response ids are negative: dismissing the dialog matches
// neither.
constexpr gint kCancel = 1;
constexpr gint kContinue = 2;

void on_answer(GtkDialog* dialog, gint answer, gpointer data) {
  auto* view = static_cast<WebKitWebView*>(data);
  GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(view));
  gtk_widget_destroy(GTK_WIDGET(dialog));
  if (answer == kCancel) {
    cancel_downloads(view);
    // Destroying the window directly emits no "delete-event", so the question does not come up
    // again.
    gtk_widget_destroy(window);
  } else if (answer == kContinue) {
    gtk_widget_hide(window);
    // Shown again meanwhile, for its list, the window stays.
    g_object_ref(window);
    after_downloads(view, [window] {
      if (!gtk_widget_get_visible(window)) {
        gtk_widget_destroy(window);
      }
      // Gives back the reference taken before the wait, which keeps `window` valid here even if it
      // was destroyed meanwhile.
      g_object_unref(window);
    });
  }
  // Closed without an answer: the window stays as it is.
}

gboolean on_delete(GtkWidget* window, GdkEvent*, gpointer data) {
  auto* view = static_cast<WebKitWebView*>(data);
  if (running_downloads(view) == 0) {
    return FALSE;
  }
  GtkWidget* dialog = gtk_message_dialog_new(
      GTK_WINDOW(window), GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "Es laufen noch Downloads.");
  gtk_message_dialog_format_secondary_text(
      GTK_MESSAGE_DIALOG(dialog),
      "Im Hintergrund laufen sie weiter, und der Desktop meldet, wenn sie fertig sind.");
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), "Downloads _abbrechen", kCancel,
                         "Im _Hintergrund fortsetzen", kContinue, nullptr);
  gtk_window_set_title(GTK_WINDOW(dialog), "Fenster schließen");
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), kContinue);
  g_signal_connect(dialog, "response", G_CALLBACK(on_answer), view);
  gtk_widget_show(dialog);
  return TRUE;
}

}  // namespace

void ask_before_closing_with_downloads(GtkWindow* window, WebKitWebView* view) {
  g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), view);
}

}  // namespace verdanta::shell::gtk
