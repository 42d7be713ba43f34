/*
 * Runs text search in a web page from a bar with an entry, two step buttons and a status label.
 * Typing starts a search in the view's find controller, whose signals later bring the number of
 * matches; steps go through the same controller. A position object kept on the entry follows each
 * search, answer and step, and the label and the entry's error style are redrawn from it. Closing
 * the bar ends the search and hands the focus to the view. The bar must come from find_bar_new
 * before it can be opened, since opening looks up state attached there.
 */
#include "backends/gtk/find_bar.hpp"

#include "backends/gtk/object_state.hpp"
#include "window_rules/find_status.hpp"

namespace verdanta::shell::gtk {

namespace {

// With wrap-around, a step forward from the last match lands on the first one.
constexpr guint32 kOptions = WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND;

// The state shared by the handlers, attached to the entry, which they get as an argument and look
// it up by.
struct Parts {
  WebKitFindController* finder;
  GtkWidget* entry;
  GtkWidget* status;
  window_rules::FindPosition position;
};

// The bar's search entry, which carries the parts; every handler that serves them is connected
// for the entry.
struct BarEntry {
  GtkWidget* entry;
};

// Dereferences without a check, so the entry must already have its parts attached.
Parts& parts_of(gpointer entry) {
  return *ObjectState<Parts>::of(entry);
}

// Sets or removes the error style on each call, so that a miss does not leave the entry marked
// after a later hit.
void show_position(Parts& parts) {
  gtk_label_set_text(GTK_LABEL(parts.status), parts.position.status().c_str());
  GtkStyleContext* style = gtk_widget_get_style_context(parts.entry);
  if (parts.position.nothing_found()) {
    gtk_style_context_add_class(style, GTK_STYLE_CLASS_ERROR);
  } else {
    gtk_style_context_remove_class(style, GTK_STYLE_CLASS_ERROR);
  }
}

void search(GtkSearchEntry* entry, gpointer) {
  auto& parts = parts_of(entry);
  const char* text = gtk_entry_get_text(GTK_ENTRY(entry));
  // Told first, so that the status belongs to the new text while the answer is still to come.
  parts.position.search(*text == '\0');
  show_position(parts);
  if (*text == '\0') {
    // Without text there is nothing to look for: the running search ends here and its marks go.
    webkit_find_controller_search_finish(parts.finder);
    return;
  }
  // The search marks every match and counts them; a separate count would take the marks away.
  webkit_find_controller_search(parts.finder, text, kOptions, window_rules::kMaxCountedMatches);
}

void show_count(WebKitFindController*, guint matches, gpointer entry) {
  auto& parts = parts_of(entry);
  parts.position.answered(matches);
  show_position(parts);
}

// A miss is an answer of 0 matches and takes the same path as a hit.
void show_none(WebKitFindController* finder, gpointer entry) {
  show_count(finder, 0, entry);
}

void next(gpointer entry) {
  auto& parts = parts_of(entry);
  // The page steps only when the position did, which keeps the label and the selected match
  // together.
  if (parts.position.next()) {
    webkit_find_controller_search_next(parts.finder);
    show_position(parts);
  }
}

void previous(gpointer entry) {
  auto& parts = parts_of(entry);
  if (parts.position.previous()) {
    webkit_find_controller_search_previous(parts.finder);
    show_position(parts);
  }
}

// Enter steps forward through "activate"; Shift+Enter is not a binding of the entry.
gboolean on_entry_key(GtkWidget* entry, GdkEventKey* event, gpointer) {
  const bool enter = event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter;
  if (!enter || (event->state & GDK_SHIFT_MASK) == 0) {
    return FALSE;
  }
  previous(entry);
  // Handled here, so the entry does not see this key press as well.
  return TRUE;
}

// A hidden bar leaves no marks in the page, and the keys go back to the page. A closed bar is
// hidden as a whole, so that it asks the window for no width.
void on_mode_changed(GtkSearchBar* bar, GParamSpec*, gpointer view) {
  // The property changes on opening too; only closing has something to clean up.
  if (gtk_search_bar_get_search_mode(bar)) {
    return;
  }
  gtk_widget_hide(GTK_WIDGET(bar));
  webkit_find_controller_search_finish(webkit_web_view_get_find_controller(WEBKIT_WEB_VIEW(view)));
  gtk_widget_grab_focus(GTK_WIDGET(view));
}

GtkWidget* step_button(const char* icon, const char* tooltip, void (*step)(gpointer),
                       GtkWidget* entry) {
  GtkWidget* button = gtk_button_new_from_icon_name(icon, GTK_ICON_SIZE_BUTTON);
  gtk_widget_set_tooltip_text(button, tooltip);
  // Swapped, so the step function gets the entry, not the button, as its argument.
  g_signal_connect_object(button, "clicked", G_CALLBACK(step), entry, G_CONNECT_SWAPPED);
  return button;
}

}  // namespace

GtkWidget* find_bar_new(WebKitWebView* view) {
  WebKitFindController* finder = webkit_web_view_get_find_controller(view);
  GtkWidget* entry = gtk_search_entry_new();
  gtk_entry_set_placeholder_text(GTK_ENTRY(entry), "Auf der Seite suchen");
  // Narrow at least, wide when there is room: the window's minimum stays the page's.
  gtk_entry_set_width_chars(GTK_ENTRY(entry), 8);
  gtk_entry_set_max_width_chars(GTK_ENTRY(entry), 30);
  GtkWidget* status = gtk_label_new("");
  gtk_widget_set_name(status, "verdanta-find-status");
  // Attached before any signal is connected, since the handlers rely on it.
  ObjectState<Parts>::attach(entry, finder, entry, status, window_rules::FindPosition{});

  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  GtkWidget* steps = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(steps), GTK_STYLE_CLASS_LINKED);
  gtk_container_add(GTK_CONTAINER(steps),
                    step_button("go-up-symbolic", "Vorheriger Treffer", previous, entry));
  gtk_container_add(GTK_CONTAINER(steps),
                    step_button("go-down-symbolic", "Nächster Treffer", next, entry));
  gtk_container_add(GTK_CONTAINER(row), entry);
  gtk_container_add(GTK_CONTAINER(row), steps);
  gtk_container_add(GTK_CONTAINER(row), status);

  GtkWidget* bar = gtk_search_bar_new();
  gtk_search_bar_set_show_close_button(GTK_SEARCH_BAR(bar), TRUE);
  gtk_container_add(GTK_CONTAINER(bar), row);
  // The entry sits inside a box, not directly in the bar, so the bar has to be told which entry it
  // serves.
  gtk_search_bar_connect_entry(GTK_SEARCH_BAR(bar), GTK_ENTRY(entry));
  ObjectState<BarEntry>::attach(bar, entry);
  // Shows the children first and then hides the bar alone, so that showing the bar later is
  // enough; a show-all on the window leaves it hidden.
  gtk_widget_show_all(bar);
  gtk_widget_hide(bar);
  gtk_widget_set_no_show_all(bar, TRUE);

  g_signal_connect(entry, "search-changed", G_CALLBACK(search), nullptr);
  g_signal_connect_swapped(entry, "activate", G_CALLBACK(next), entry);
  g_signal_connect_swapped(entry, "next-match", G_CALLBACK(next), entry);
  g_signal_connect_swapped(entry, "previous-match", G_CALLBACK(previous), entry);
  g_signal_connect(entry, "key-press-event", G_CALLBACK(on_entry_key), nullptr);
  // The finder belongs to the view and may outlive the entry; connecting for the entry drops the
  // handlers with it.
  g_signal_connect_object(finder, "found-text", G_CALLBACK(show_count), entry, GConnectFlags(0));
  g_signal_connect_object(finder, "failed-to-find-text", G_CALLBACK(show_none), entry,
                          GConnectFlags(0));
  g_signal_connect_object(bar, "notify::search-mode-enabled", G_CALLBACK(on_mode_changed), view,
                          GConnectFlags(0));
  return bar;
}

void find_bar_open(GtkWidget* bar) {
  auto* entry = ObjectState<BarEntry>::of(bar)->entry;
  // Closing hid the whole widget, so search mode alone would not bring it back.
  gtk_widget_show(bar);
  gtk_search_bar_set_search_mode(GTK_SEARCH_BAR(bar), TRUE);
  gtk_widget_grab_focus(entry);
  // From 0 to -1 is the whole text, so the first key typed replaces the old search.
  gtk_editable_select_region(GTK_EDITABLE(entry), 0, -1);
}

}  // namespace verdanta::shell::gtk
