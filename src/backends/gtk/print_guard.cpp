#include "backends/gtk/print_guard.hpp"

#include "backends/gtk/object_state.hpp"
#include "backends/gtk/quiet_start.hpp"
#include "backends/gtk/user_input.hpp"
#include "window_rules/page_dialogs.hpp"

namespace verdanta::shell::gtk {

namespace {

window_rules::PrintGate& gate_of(WebKitWebView* view) {
  using Gate = ObjectState<window_rules::PrintGate>;
  if (auto* gate = Gate::of(view)) {
    return *gate;
  }
  return Gate::attach(view, user_input_of(view));
}

// One dialog while its loop runs.
struct Running {
  GtkWindow* parent;  // weak: nullptr once the window is gone
  bool page_asked;
  GtkWidget* dialog = nullptr;
  guint shown = 0;  // the idle that looks for the dialog
};

GtkWidget* dialog_over(GtkWindow* parent) {
  GtkWidget* found = nullptr;
  GList* all = gtk_window_list_toplevels();
  for (GList* it = all; it != nullptr; it = it->next) {
    auto* candidate = GTK_WINDOW(it->data);
    if (GTK_IS_DIALOG(candidate) && gtk_widget_get_visible(GTK_WIDGET(candidate)) &&
        gtk_window_get_transient_for(candidate) == parent) {
      found = GTK_WIDGET(candidate);
    }
  }
  g_list_free(all);
  return found;
}

// Runs first in the dialog's own loop, once the dialog is shown.
gboolean on_dialog_shown(gpointer data) {
  auto* running = static_cast<Running*>(data);
  running->shown = 0;
  running->dialog = running->parent != nullptr ? dialog_over(running->parent) : nullptr;
  // The dialog decides itself when its print button takes clicks (once it has a printer): the
  // quiet time holds the box of its buttons.
  GtkWidget* print = running->dialog != nullptr ? gtk_dialog_get_widget_for_response(
                                                      GTK_DIALOG(running->dialog), GTK_RESPONSE_OK)
                                                : nullptr;
  if (print != nullptr && running->page_asked) {
    start_quiet(gtk_widget_get_parent(print), window_rules::kPageDialogQuiet);
  }
  return G_SOURCE_REMOVE;
}

// A window that goes takes its dialog along, which ends the dialog's loop.
void on_parent_destroyed(GtkWidget*, gpointer data) {
  auto* running = static_cast<Running*>(data);
  if (running->dialog != nullptr) {
    gtk_dialog_response(GTK_DIALOG(running->dialog), GTK_RESPONSE_CANCEL);
  }
}

// The dialog runs in a loop of its own; a print job that starts keeps the operation until the
// job is done.
void run_dialog(WebKitWebView* view, WebKitPrintOperation* operation, GtkWindow* parent,
                bool page_asked) {
  g_object_ref(view);
  Running running{parent, page_asked};
  g_object_add_weak_pointer(G_OBJECT(parent), reinterpret_cast<gpointer*>(&running.parent));
  const gulong destroyed =
      g_signal_connect(parent, "destroy", G_CALLBACK(on_parent_destroyed), &running);
  running.shown = g_idle_add_full(G_PRIORITY_HIGH, on_dialog_shown, &running, nullptr);
  if (webkit_print_operation_run_dialog(operation, parent) ==
      WEBKIT_PRINT_OPERATION_RESPONSE_PRINT) {
    g_object_ref(operation);
    g_signal_connect(operation, "finished", G_CALLBACK(g_object_unref), nullptr);
  }
  if (running.shown != 0) {
    g_source_remove(running.shown);
  }
  if (running.parent != nullptr) {
    g_signal_handler_disconnect(running.parent, destroyed);
    g_object_remove_weak_pointer(G_OBJECT(running.parent),
                                 reinterpret_cast<gpointer*>(&running.parent));
  }
  gate_of(view).closed();
  g_object_unref(view);
}

// True: the engine shows no dialog of its own.
gboolean on_print(WebKitWebView* view, WebKitPrintOperation* operation, gpointer server_page) {
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
  if (server_page == nullptr || !GTK_IS_WINDOW(toplevel) || !gate_of(view).page_may_print()) {
    return TRUE;
  }
  run_dialog(view, operation, GTK_WINDOW(toplevel), true);
  return TRUE;
}

}  // namespace

void attach_print_guard(WebKitWebView* view, bool server_page) {
  if (server_page) {
    gate_of(view);  // watches the user's input from now on
  }
  g_signal_connect(view, "print", G_CALLBACK(on_print), GINT_TO_POINTER(server_page ? 1 : 0));
}

void print_for_user(GtkWindow* window, WebKitWebView* view) {
  if (!gate_of(view).user_may_print()) {
    return;
  }
  WebKitPrintOperation* operation = webkit_print_operation_new(view);
  run_dialog(view, operation, window, false);
  g_object_unref(operation);
}

}  // namespace verdanta::shell::gtk
