#include "backends/gtk/view_reload.hpp"

#include "backends/gtk/object_state.hpp"
#include "url/url.hpp"
#include "window_rules/asset_address.hpp"
#include "window_rules/hung_page.hpp"
#include "window_rules/server_menu.hpp"

namespace verdanta::shell::gtk {

namespace {

constexpr gint kReload = 1;

// A view's bar, once made. The box that holds the bar may destroy it before the view goes, so the
// view knows it through a weak pointer.
class HungBar {
 public:
  explicit HungBar(GtkWidget* made) : bar_(made) {
    g_object_add_weak_pointer(G_OBJECT(bar_), reinterpret_cast<gpointer*>(&bar_));
  }
  ~HungBar() {
    if (bar_ != nullptr) {
      g_object_remove_weak_pointer(G_OBJECT(bar_), reinterpret_cast<gpointer*>(&bar_));
    }
  }
  HungBar(const HungBar&) = delete;
  HungBar& operator=(const HungBar&) = delete;

  GtkWidget* bar() const { return bar_; }

 private:
  GtkWidget* bar_;
};

bool shows_offline_page(WebKitWebView* view) {
  const char* address = webkit_web_view_get_uri(view);
  if (address == nullptr) {
    return false;
  }
  const auto parsed = url::parse(address);
  return parsed && window_rules::is_offline_page(*parsed);
}

void on_response(GtkInfoBar* bar, gint response, gpointer view) {
  gtk_widget_hide(GTK_WIDGET(bar));
  if (response == kReload) {
    reload_view(WEBKIT_WEB_VIEW(view), false);
  }
}

// Made the first time the page does not answer, so that a window whose pages always answer
// carries no such bar.
GtkWidget* new_unresponsive_bar(GtkBox* content, WebKitWebView* view) {
  GtkWidget* bar = gtk_info_bar_new_with_buttons(window_rules::kHungPageReload, kReload, nullptr);
  gtk_info_bar_set_message_type(GTK_INFO_BAR(bar), GTK_MESSAGE_WARNING);
  gtk_info_bar_set_show_close_button(GTK_INFO_BAR(bar), TRUE);
  GtkWidget* text = gtk_label_new(window_rules::kHungPageNotice);
  gtk_label_set_xalign(GTK_LABEL(text), 0);
  gtk_container_add(GTK_CONTAINER(gtk_info_bar_get_content_area(GTK_INFO_BAR(bar))), text);
  gtk_widget_show(text);
  // Shown only while the page does not answer; show_all of the window leaves it as it is.
  gtk_widget_set_no_show_all(bar, TRUE);
  pack_above_view(content, bar, view);
  g_signal_connect(bar, "response", G_CALLBACK(on_response), view);
  return bar;
}

void on_responsive_changed(WebKitWebView* view, GParamSpec*, gpointer content) {
  const auto* made = ObjectState<HungBar>::of(view);
  const bool responsive = webkit_web_view_get_is_web_process_responsive(view) != FALSE;
  if (made == nullptr && !responsive) {
    made = &ObjectState<HungBar>::attach(view, new_unresponsive_bar(GTK_BOX(content), view));
  }
  GtkWidget* bar = made != nullptr ? made->bar() : nullptr;
  if (bar != nullptr) {
    gtk_widget_set_visible(bar, !responsive);
  }
}

}  // namespace

void reload_view(WebKitWebView* view, bool past_cache) {
  if (!webkit_web_view_get_is_web_process_responsive(view)) {
    webkit_web_view_terminate_web_process(view);
  } else if (shows_offline_page(view)) {
    // Our own page, whose script answers.
    webkit_web_view_evaluate_javascript(view, window_rules::reload_script().c_str(), -1, nullptr,
                                        nullptr, nullptr, nullptr, nullptr);
    return;
  }
  if (past_cache) {
    webkit_web_view_reload_bypass_cache(view);
  } else {
    webkit_web_view_reload(view);
  }
}

void pack_above_view(GtkBox* content, GtkWidget* bar, WebKitWebView* view) {
  gtk_box_pack_start(content, bar, FALSE, FALSE, 0);
  // The view, or the overlay the permission bar put around it.
  GtkWidget* holder = GTK_WIDGET(view);
  while (gtk_widget_get_parent(holder) != nullptr &&
         gtk_widget_get_parent(holder) != GTK_WIDGET(content)) {
    holder = gtk_widget_get_parent(holder);
  }
  int view_position = 0;
  gtk_container_child_get(GTK_CONTAINER(content), holder, "position", &view_position, nullptr);
  gtk_box_reorder_child(content, bar, view_position);
}

void attach_unresponsive_bar(GtkBox* content, WebKitWebView* view) {
  // The box holds the view, and so outlives it.
  g_signal_connect(view, "notify::is-web-process-responsive", G_CALLBACK(on_responsive_changed),
                   content);
}

}  // namespace verdanta::shell::gtk
