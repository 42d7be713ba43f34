#include "backends/gtk/view_keys.hpp"

#include <algorithm>
#include <iterator>

#include "backends/gtk/find_bar.hpp"
#include "backends/gtk/print_guard.hpp"
#include "backends/gtk/view_reload.hpp"
#include "backends/gtk/zoom_indicator.hpp"
#include "platform/read_file.hpp"
#include "platform/replace_file.hpp"
#include "window_rules/server_menu.hpp"
#include "window_rules/zoom_level.hpp"

namespace verdanta::shell::gtk {

namespace {

constexpr auto kZoomFile = "zoom-level";
constexpr auto kZoomTemporary = "zoom-level.tmp";

enum class Action {
  reload,
  reload_past_cache,
  back,
  forward,
  zoom_in,
  zoom_out,
  zoom_normal,
  find,
  print,
  close,
  fullscreen,
};

struct Binding {
  guint key;  // lower case
  GdkModifierType modifiers;
  Action action;
  // Plus lies on a shifted key in many layouts: the shift is part of the key, not a modifier.
  bool any_shift = false;
};

// Closing and leaving the full screen stay the window's, whatever the page wants; every other key
// goes to the page first, and the window acts only when the page let it pass. The engine never
// hands arrow keys back, so going back and forward stays the window's too.
bool window_first(Action action) {
  return action == Action::close || action == Action::fullscreen || action == Action::back ||
         action == Action::forward;
}

bool is_reload(Action action) {
  return action == Action::reload || action == Action::reload_past_cache;
}

constexpr auto kCtrl = GDK_CONTROL_MASK;
constexpr auto kCtrlShift = GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK);
constexpr auto kNone = GdkModifierType(0);

constexpr Binding kBindings[] = {
    {GDK_KEY_F5, kNone, Action::reload},
    {GDK_KEY_r, kCtrl, Action::reload},
    {GDK_KEY_r, kCtrlShift, Action::reload_past_cache},
    {GDK_KEY_Left, GDK_MOD1_MASK, Action::back},
    {GDK_KEY_Right, GDK_MOD1_MASK, Action::forward},
    {GDK_KEY_plus, kCtrl, Action::zoom_in, true},
    {GDK_KEY_equal, kCtrl, Action::zoom_in, true},
    {GDK_KEY_KP_Add, kCtrl, Action::zoom_in, true},
    {GDK_KEY_minus, kCtrl, Action::zoom_out},
    {GDK_KEY_KP_Subtract, kCtrl, Action::zoom_out},
    {GDK_KEY_0, kCtrl, Action::zoom_normal},
    {GDK_KEY_KP_0, kCtrl, Action::zoom_normal},
    {GDK_KEY_f, kCtrl, Action::find},
    {GDK_KEY_p, kCtrl, Action::print},
    {GDK_KEY_w, kCtrl, Action::close},
    {GDK_KEY_F11, kNone, Action::fullscreen},
};

struct Keys {
  GtkWindow* window;
  WebKitWebView* view;
  GtkWidget* find_bar;
  GtkWidget* zoom_indicator;
  std::filesystem::path data_folder;
  int zoom = window_rules::kNormalZoom;
};

const Binding* binding_for(const GdkEventKey& event) {
  const guint key = gdk_keyval_to_lower(event.keyval);
  const auto modifiers =
      GdkModifierType(event.state & (GDK_CONTROL_MASK | GDK_SHIFT_MASK | GDK_MOD1_MASK));
  for (const auto& binding : kBindings) {
    const auto wanted =
        binding.any_shift ? GdkModifierType(modifiers & ~GDK_SHIFT_MASK) : modifiers;
    if (binding.key == key && binding.modifiers == wanted) {
      return &binding;
    }
  }
  return nullptr;
}

// A damaged or missing file leaves the page at its normal size.
int remembered_zoom(const std::filesystem::path& data_folder) {
  const auto text = platform::read_file(data_folder / kZoomFile, window_rules::kZoomLevelFileLimit);
  if (!text || !text.value()) {
    return window_rules::kNormalZoom;
  }
  return window_rules::read_zoom_level(**text).value_or(window_rules::kNormalZoom);
}

void show_zoom(Keys& keys, int percent) {
  keys.zoom = percent;
  webkit_web_view_set_zoom_level(keys.view, percent / 100.0);
  zoom_indicator_show(keys.zoom_indicator, percent);
}

void set_zoom(Keys& keys, int percent) {
  show_zoom(keys, percent);
  // A zoom that cannot be kept still applies to this window.
  (void)platform::replace_file(keys.data_folder / kZoomTemporary, keys.data_folder / kZoomFile,
                               window_rules::zoom_level_text(percent));
}

void toggle_fullscreen(GtkWindow* window) {
  const GdkWindowState state = gdk_window_get_state(gtk_widget_get_window(GTK_WIDGET(window)));
  if ((state & GDK_WINDOW_STATE_FULLSCREEN) != 0) {
    gtk_window_unfullscreen(window);
  } else {
    gtk_window_fullscreen(window);
  }
}

void run(Keys& keys, Action action) {
  switch (action) {
    case Action::reload:
      reload_view(keys.view, false);
      return;
    case Action::reload_past_cache:
      reload_view(keys.view, true);
      return;
    case Action::back:
      webkit_web_view_go_back(keys.view);
      return;
    case Action::forward:
      webkit_web_view_go_forward(keys.view);
      return;
    case Action::zoom_in:
      set_zoom(keys, window_rules::zoom_in(keys.zoom));
      return;
    case Action::zoom_out:
      set_zoom(keys, window_rules::zoom_out(keys.zoom));
      return;
    case Action::zoom_normal:
      set_zoom(keys, window_rules::kNormalZoom);
      return;
    case Action::find:
      find_bar_open(keys.find_bar);
      return;
    case Action::print:
      print_for_user(keys.window, keys.view);
      return;
    case Action::close:
      gtk_window_close(keys.window);
      return;
    case Action::fullscreen:
      toggle_fullscreen(keys.window);
      return;
  }
}

// Before the window hands the key to the focused widget. A web process that does not answer
// would never hand a reload key back, so reloading it does not wait for the page.
struct MenuAction {
  const char* item_id;
  Action action;
};

constexpr MenuAction kMenuActions[] = {
    {"find", Action::find},
    {"print", Action::print},
    {"zoom_in", Action::zoom_in},
    {"zoom_out", Action::zoom_out},
    {"zoom_normal", Action::zoom_normal},
};

// The first key of an action is the one the menu shows.
const Binding* key_of(Action action) {
  for (const auto& binding : kBindings) {
    if (binding.action == action) {
      return &binding;
    }
  }
  return nullptr;
}

// Appended to the window's menu bar, if it has one; its items show their keys without taking
// them, so that the keys still go to the page first.
void add_view_menu(GtkBox* content, Keys& keys) {
  GtkWidget* bar = nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(content));
  for (GList* it = children; it != nullptr; it = it->next) {
    if (GTK_IS_MENU_BAR(it->data)) {
      bar = GTK_WIDGET(it->data);
    }
  }
  g_list_free(children);
  if (bar == nullptr) {
    return;
  }
  struct Activation {
    Keys* keys;
    Action action;
  };
  const shell::Menu menu = window_rules::view_menu();
  GtkWidget* top = gtk_menu_item_new_with_label(menu.title.c_str());
  GtkWidget* items = gtk_menu_new();
  for (const auto& item : menu.items) {
    const auto* known =
        std::find_if(std::begin(kMenuActions), std::end(kMenuActions),
                     [&](const MenuAction& candidate) { return item.id == candidate.item_id; });
    if (known == std::end(kMenuActions)) {
      continue;
    }
    GtkWidget* entry = gtk_menu_item_new_with_label(item.label.c_str());
    if (const Binding* key = key_of(known->action)) {
      gtk_accel_label_set_accel(GTK_ACCEL_LABEL(gtk_bin_get_child(GTK_BIN(entry))), key->key,
                                key->modifiers);
    }
    g_signal_connect_data(
        entry, "activate", G_CALLBACK(+[](GtkMenuItem*, gpointer data) {
          auto* activation = static_cast<Activation*>(data);
          run(*activation->keys, activation->action);
        }),
        new Activation{&keys, known->action},
        [](gpointer data, GClosure*) { delete static_cast<Activation*>(data); }, GConnectFlags(0));
    gtk_menu_shell_append(GTK_MENU_SHELL(items), entry);
  }
  gtk_menu_item_set_submenu(GTK_MENU_ITEM(top), items);
  gtk_menu_shell_append(GTK_MENU_SHELL(bar), top);
  gtk_widget_show_all(top);
}

gboolean on_key_first(GtkWidget*, GdkEventKey* event, gpointer data) {
  auto& keys = *static_cast<Keys*>(data);
  const Binding* binding = binding_for(*event);
  if (binding == nullptr || !(window_first(binding->action) ||
                              (is_reload(binding->action) &&
                               !webkit_web_view_get_is_web_process_responsive(keys.view)))) {
    return FALSE;
  }
  run(keys, binding->action);
  return TRUE;
}

// After the focused widget let the key pass. The web view takes every key at first and sends it
// to the page; a key the page did not take (no preventDefault) comes back to the window and
// arrives here.
gboolean on_key_unhandled(GtkWidget*, GdkEventKey* event, gpointer data) {
  const Binding* binding = binding_for(*event);
  if (binding == nullptr || window_first(binding->action)) {
    return FALSE;
  }
  run(*static_cast<Keys*>(data), binding->action);
  return TRUE;
}

}  // namespace

void attach_view_keys(GtkWindow* window, GtkBox* content, WebKitWebView* view,
                      const std::filesystem::path& data_folder) {
  GtkWidget* find_bar = find_bar_new(view);
  pack_above_view(content, find_bar, view);
  attach_unresponsive_bar(content, view);

  auto* keys = new Keys{window, view, find_bar, nullptr, data_folder};
  keys->zoom_indicator = zoom_indicator_new(GTK_HEADER_BAR(gtk_window_get_titlebar(window)),
                                            [keys] { set_zoom(*keys, window_rules::kNormalZoom); });
  show_zoom(*keys, remembered_zoom(data_folder));
  add_view_menu(content, *keys);
  // One before the window's own handler, which gives the keys to the focused widget, one after it.
  g_signal_connect(window, "key-press-event", G_CALLBACK(on_key_first), keys);
  g_signal_connect_data(
      window, "key-press-event", G_CALLBACK(on_key_unhandled), keys,
      [](gpointer data, GClosure*) { delete static_cast<Keys*>(data); }, G_CONNECT_AFTER);
}

}  // namespace verdanta::shell::gtk
