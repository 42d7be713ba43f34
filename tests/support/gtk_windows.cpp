#include "gtk_windows.hpp"

#include <thread>

namespace verdanta::test {

bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // The condition is tested before the clock, so one that already holds succeeds even with a limit
  // of zero.
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    // FALSE keeps the call from blocking when no event is pending; otherwise the deadline might
    // not be looked at again. The short sleep keeps the loop from spinning.
    g_main_context_iteration(nullptr, FALSE);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void pump_for(std::chrono::milliseconds span) {
  pump_until([] { return false; }, span);
}

GtkWindow* toplevel_titled(const std::string& title) {
  GtkWindow* found = nullptr;
  GList* all = gtk_window_list_toplevels();
  for (GList* it = all; it != nullptr; it = it->next) {
    const char* text = gtk_window_get_title(GTK_WINDOW(it->data));
    // An untitled window returns null, which must not reach the string comparison.
    if (text != nullptr && title == text) {
      found = GTK_WINDOW(it->data);
    }
  }
  g_list_free(all);
  return found;
}

GdkRGBA title_bar_background(GtkWindow* window) {
  GdkRGBA* color = nullptr;
  GtkStyleContext* style = gtk_widget_get_style_context(gtk_window_get_titlebar(window));
  gtk_style_context_get(style, gtk_style_context_get_state(style), "background-color", &color,
                        nullptr);
  GdkRGBA result = *color;
  gdk_rgba_free(color);
  return result;
}

GtkWindow* visible_window(const std::function<bool(GtkWindow*)>& test) {
  GtkWindow* found = nullptr;
  GList* all = gtk_window_list_toplevels();
  // The list holds no references to its windows, so `test` must not destroy any of them.
  for (GList* it = all; it != nullptr && found == nullptr; it = it->next) {
    auto* window = GTK_WINDOW(it->data);
    if (gtk_widget_get_visible(GTK_WIDGET(window)) && test(window)) {
      found = window;
    }
  }
  g_list_free(all);
  return found;
}

GtkWidget* descendant_of_type(GtkWidget* widget, GType type) {
  // Derived types match as well: asking for GTK_TYPE_BUTTON also finds a toggle button.
  if (G_TYPE_CHECK_INSTANCE_TYPE(widget, type)) {
    return widget;
  }
  GtkWidget* found = nullptr;
  if (GTK_IS_CONTAINER(widget)) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList* it = children; it != nullptr && found == nullptr; it = it->next) {
      found = descendant_of_type(GTK_WIDGET(it->data), type);
    }
    g_list_free(children);
  }
  return found;
}

std::vector<GtkWidget*> visible_descendants(GtkWidget* widget) {
  std::vector<GtkWidget*> found;
  // A hidden widget cuts off its whole subtree, because its children may still carry their own
  // visible flag.
  if (!gtk_widget_get_visible(widget)) {
    return found;
  }
  found.push_back(widget);
  if (GTK_IS_CONTAINER(widget)) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList* it = children; it != nullptr; it = it->next) {
      const auto below = visible_descendants(GTK_WIDGET(it->data));
      found.insert(found.end(), below.begin(), below.end());
    }
    g_list_free(children);
  }
  return found;
}

std::vector<std::string> visible_texts(GtkWidget* widget) {
  std::vector<std::string> texts;
  for (GtkWidget* shown : visible_descendants(widget)) {
    // A button made with a label holds a GtkLabel child. Skipping labels directly inside a button
    // keeps "OK" from being listed twice.
    const char* text = GTK_IS_BUTTON(shown) ? gtk_button_get_label(GTK_BUTTON(shown))
                       : GTK_IS_LABEL(shown) && !GTK_IS_BUTTON(gtk_widget_get_parent(shown))
                           ? gtk_label_get_text(GTK_LABEL(shown))
                           : nullptr;
    if (text != nullptr) {
      texts.emplace_back(text);
    }
  }
  return texts;
}

void press_key(GtkWidget* window, guint keyval, GdkModifierType modifiers) {
  GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
  // gdk_event_free drops a reference to the window, so the event needs one of its own. The widget
  // must be realized by now, or it has no GdkWindow.
  event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window)));
  event->key.keyval = keyval;
  event->key.state = modifiers;
  event->key.time = GDK_CURRENT_TIME;
  // Key bindings (Enter in an entry, Esc in a search bar) look the key up by its key code.
  GdkKeymapKey* keys = nullptr;
  gint count = 0;
  if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_display_get_default()),
                                        keyval, &keys, &count) &&
      count > 0) {
    event->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
    event->key.group = static_cast<guint8>(keys[0].group);
  }
  g_free(keys);
  gdk_event_set_device(
      event, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
  gtk_widget_event(window, event);
  gdk_event_free(event);
}

}  // namespace verdanta::test
