#include <gdk/gdkwayland.h>

#include <cstdio>

#include "backends/gtk/web_window_private.hpp"
#include "window_rules/unread_count.hpp"

namespace verdanta::shell::gtk {
namespace {

// Each coloured title bar gets a widget name of its own for its style rule.
int next_title_bar_number = 0;

std::string hex(Rgb color) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", color.red, color.green, color.blue);
  return text;
}

int natural_height(GtkWidget* widget) {
  if (widget == nullptr) {
    return 0;
  }
  int minimum = 0;
  int natural = 0;
  gtk_widget_get_preferred_height(widget, &minimum, &natural);
  return natural;
}

GtkWidget* build_menu_bar(const Menu& menu, const std::string& label, const WindowHooks& hooks) {
  struct Activation {
    std::string label;
    std::string item_id;
    std::function<void(const std::string&, const std::string&)> on_menu;
  };
  GtkWidget* bar = gtk_menu_bar_new();
  GtkWidget* top = gtk_menu_item_new_with_label(menu.title.c_str());
  GtkWidget* items = gtk_menu_new();
  for (const auto& item : menu.items) {
    GtkWidget* entry = gtk_menu_item_new_with_label(item.label.c_str());
    g_signal_connect_data(
        entry, "activate", G_CALLBACK(+[](GtkMenuItem*, gpointer data) {
          auto* activation = static_cast<Activation*>(data);
          if (activation->on_menu) {
            activation->on_menu(activation->label, activation->item_id);
          }
        }),
        new Activation{label, item.id, hooks.on_menu},
        [](gpointer data, GClosure*) { delete static_cast<Activation*>(data); }, GConnectFlags(0));
    gtk_menu_shell_append(GTK_MENU_SHELL(items), entry);
  }
  gtk_menu_item_set_submenu(GTK_MENU_ITEM(top), items);
  gtk_menu_shell_append(GTK_MENU_SHELL(bar), top);
  return bar;
}

GtkWidget* new_header_bar(const char* name, const std::string& title) {
  GtkWidget* header_bar = gtk_header_bar_new();
  gtk_widget_set_name(header_bar, name);
  gtk_header_bar_set_show_close_button(GTK_HEADER_BAR(header_bar), TRUE);
  gtk_header_bar_set_title(GTK_HEADER_BAR(header_bar), title.c_str());
  return header_bar;
}

// Wayland neither lets a client place its windows nor tells it where they are (GTK reports the
// shadow's offset), so there the place saved before, under X11, is kept for the next start there.
void read_geometry(WebWindowPrivate& self) {
  if (!GDK_IS_WAYLAND_DISPLAY(gtk_widget_get_display(self.window))) {
    gtk_window_get_position(GTK_WINDOW(self.window), &self.geometry.x, &self.geometry.y);
  }
  gtk_window_get_size(GTK_WINDOW(self.window), &self.geometry.width, &self.geometry.height);
}

gboolean on_configure(GtkWidget*, GdkEventConfigure*, gpointer data) {
  auto& self = *static_cast<WebWindowPrivate*>(data);
  // A maximised window keeps the size and place it had before, to return to them. The window's
  // own state is asked: under Wayland the maximised size arrives before the state event.
  const GdkWindowState state = gdk_window_get_state(gtk_widget_get_window(self.window));
  if ((state & GDK_WINDOW_STATE_MAXIMIZED) == 0) {
    read_geometry(self);
    self.geometry_seen = true;
  }
  return FALSE;
}

gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  auto& self = *static_cast<WebWindowPrivate*>(data);
  self.geometry.maximized = (event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
  // The full screen shows the page alone, whether F11 or the page's video asked for it.
  if (self.menu_bar != nullptr && (event->changed_mask & GDK_WINDOW_STATE_FULLSCREEN) != 0) {
    gtk_widget_set_visible(self.menu_bar,
                           (event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) == 0);
  }
  return FALSE;
}

// A top-level window in a group of its own: a dialog over it holds only this window, and every
// other window of the program keeps taking clicks and keys.
GtkWidget* new_grouped_window() {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindowGroup* group = gtk_window_group_new();
  gtk_window_group_add_window(group, GTK_WINDOW(window));
  g_object_unref(group);  // the window keeps it
  return window;
}

// The theme lights a hovered or pressed button with its own light colours, under which the white
// icons would vanish; on a coloured bar the buttons light up with white instead.
std::string title_bar_button_states_css(const std::string& id) {
  const std::string button = id + " button";
  const std::string lit =
      "background-image: none; border-color: transparent; box-shadow: none; "
      "text-shadow: none; -gtk-icon-shadow: none; color: #FFFFFF; }\n";
  return button + ":hover { background-color: rgba(255, 255, 255, 0.2); " + lit + button +
         ":active, " + button + ":checked { background-color: rgba(255, 255, 255, 0.32); " + lit;
}

}  // namespace

void build_chrome(WebWindowPrivate& self, const WindowSettings& settings, GtkWidget* content) {
  self.window = new_grouped_window();
  const std::string name = "verdanta-title-bar-" + std::to_string(++next_title_bar_number);
  self.header_bar = new_header_bar(name.c_str(), settings.title);
  gtk_window_set_titlebar(GTK_WINDOW(self.window), self.header_bar);
  apply_title(self, settings.title);
  if (settings.menu) {
    self.menu_bar = build_menu_bar(*settings.menu, self.label, self.rules->hooks);
    gtk_box_pack_start(GTK_BOX(content), self.menu_bar, FALSE, FALSE, 0);
  }
}

namespace {

void on_sign_in_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_COMMITTED) {
    return;
  }
  auto& self = *static_cast<WebWindowPrivate*>(data);
  const char* uri = webkit_web_view_get_uri(view);
  std::string title = self.rules->hooks.sign_in.title(uri != nullptr ? uri : "");
  if (view == self.view) {
    self.sign_in_title = std::move(title);
    apply_title(self, std::string(self.title));
    return;
  }
  // A popup: its own title bar, which has the window's colour.
  GtkWidget* popup = gtk_widget_get_toplevel(GTK_WIDGET(view));
  if (!GTK_IS_WINDOW(popup)) {
    return;
  }
  const std::string& shown = title.empty() ? self.title : title;
  gtk_window_set_title(GTK_WINDOW(popup), shown.c_str());
  if (GtkWidget* header = gtk_window_get_titlebar(GTK_WINDOW(popup));
      header != nullptr && GTK_IS_HEADER_BAR(header)) {
    gtk_header_bar_set_title(GTK_HEADER_BAR(header), shown.c_str());
  }
}

}  // namespace

void show_sign_in_title(WebWindowPrivate& self, WebKitWebView* view) {
  if (self.rules->hooks.sign_in.title) {
    g_signal_connect(view, "load-changed", G_CALLBACK(on_sign_in_load_changed), &self);
  }
}

GtkWidget* new_popup_frame(WebWindowPrivate& self) {
  GtkWidget* popup = new_grouped_window();
  // The same widget name as the window's header bar, so its colour rule reaches the popup.
  gtk_window_set_titlebar(GTK_WINDOW(popup),
                          new_header_bar(gtk_widget_get_name(self.header_bar), self.title));
  gtk_window_set_title(GTK_WINDOW(popup), self.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(popup), 800, 600);
  return popup;
}

void apply_title(WebWindowPrivate& self, std::string_view title) {
  self.title = title;
  const std::string shown = self.sign_in_title.empty()
                                ? window_rules::title_with_unread(self.unread, self.title)
                                : self.sign_in_title;
  gtk_window_set_title(GTK_WINDOW(self.window), shown.c_str());
  gtk_header_bar_set_title(GTK_HEADER_BAR(self.header_bar), shown.c_str());
  for (GtkWidget* popup : self.popups) {
    gtk_window_set_title(GTK_WINDOW(popup), self.title.c_str());
    gtk_header_bar_set_title(GTK_HEADER_BAR(gtk_window_get_titlebar(GTK_WINDOW(popup))),
                             self.title.c_str());
  }
}

void apply_unread(WebWindowPrivate& self, std::int64_t count) {
  self.unread = count;
  apply_title(self, std::string(self.title));
}

void apply_title_bar_color(WebWindowPrivate& self, std::optional<Rgb> color) {
  GdkScreen* screen = gdk_screen_get_default();
  if (self.title_bar_css != nullptr) {
    gtk_style_context_remove_provider_for_screen(screen, GTK_STYLE_PROVIDER(self.title_bar_css));
    g_clear_object(&self.title_bar_css);
  }
  if (!color) {
    return;
  }
  // Popups' header bars carry the same widget name, so the rule colours them too. Themes paint
  // the header bar with a gradient image, which a background colour alone would not replace.
  const std::string id = std::string("#") + gtk_widget_get_name(self.header_bar);
  const std::string css = id + " { background-color: " + hex(*color) +
                          "; background-image: none; border-color: " + hex(*color) +
                          "; box-shadow: none; }\n" + id + " .title, " + id + " .subtitle, " + id +
                          " button { color: #FFFFFF; }\n" + title_bar_button_states_css(id);
  self.title_bar_css = gtk_css_provider_new();
  gtk_css_provider_load_from_data(self.title_bar_css, css.c_str(), -1, nullptr);
  gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(self.title_bar_css),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

void restore_geometry(WebWindowPrivate& self, int inner_width, int inner_height) {
  GtkWindow* window = GTK_WINDOW(self.window);
  if (auto remembered = self.environment.window_state.find(self.label)) {
    // A monitor may have gone or shrunk since: the window comes back whole on the monitor
    // nearest to where it was.
    platform::WindowGeometry saved = *remembered;
    GdkRectangle area{};
    if (GdkMonitor* monitor = gdk_display_get_monitor_at_point(
            gdk_display_get_default(), remembered->x + remembered->width / 2,
            remembered->y + remembered->height / 2)) {
      gdk_monitor_get_workarea(monitor, &area);
      saved = platform::fit_into(*remembered, {area.x, area.y, area.width, area.height});
    }
    gtk_window_set_default_size(window, saved.width, saved.height);
    gtk_window_move(window, saved.x, saved.y);
    if (saved.maximized) {
      gtk_window_maximize(window);
    }
    self.geometry = saved;
    self.geometry_seen = true;
    return;
  }
  // GTK 3 leaves a client-side title bar out of the window size, but not the menu bar; the
  // settings give the web view's size.
  gtk_window_set_default_size(window, inner_width, inner_height + natural_height(self.menu_bar));
}

void track_geometry(WebWindowPrivate& self) {
  g_signal_connect(self.window, "configure-event", G_CALLBACK(on_configure), &self);
  g_signal_connect(self.window, "window-state-event", G_CALLBACK(on_window_state), &self);
}

void remember_geometry(WebWindowPrivate& self) {
  if (!self.geometry_seen) {
    read_geometry(self);
  }
  self.environment.window_state.remember(self.label, self.geometry);
}

}  // namespace verdanta::shell::gtk
