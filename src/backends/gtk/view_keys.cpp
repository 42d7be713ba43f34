#include "backends/gtk/view_keys.hpp"

#include "backends/gtk/find_bar.hpp"
#include "backends/gtk/print_guard.hpp"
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

void set_zoom(Keys& keys, int percent) {
  keys.zoom = percent;
  webkit_web_view_set_zoom_level(keys.view, percent / 100.0);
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
      webkit_web_view_evaluate_javascript(keys.view, window_rules::reload_script().c_str(), -1,
                                          nullptr, nullptr, nullptr, nullptr, nullptr);
      return;
    case Action::reload_past_cache:
      webkit_web_view_reload_bypass_cache(keys.view);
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

gboolean on_key(GtkWidget*, GdkEventKey* event, gpointer data) {
  const Binding* binding = binding_for(*event);
  if (binding == nullptr) {
    return FALSE;
  }
  run(*static_cast<Keys*>(data), binding->action);
  return TRUE;
}

}  // namespace

void attach_view_keys(GtkWindow* window, GtkBox* content, WebKitWebView* view,
                      const std::filesystem::path& data_folder) {
  GtkWidget* find_bar = find_bar_new(view);
  gtk_box_pack_start(content, find_bar, FALSE, FALSE, 0);
  int view_position = 0;
  gtk_container_child_get(GTK_CONTAINER(content), GTK_WIDGET(view), "position", &view_position,
                          nullptr);
  gtk_box_reorder_child(content, find_bar, view_position);

  auto* keys = new Keys{window, view, find_bar, data_folder};
  keys->zoom = remembered_zoom(data_folder);
  webkit_web_view_set_zoom_level(view, keys->zoom / 100.0);
  // Connected before the window's own handler, which would give the keys to the page.
  g_signal_connect_data(
      window, "key-press-event", G_CALLBACK(on_key), keys,
      [](gpointer data, GClosure*) { delete static_cast<Keys*>(data); }, GConnectFlags(0));
}

}  // namespace verdanta::shell::gtk
