#include "backends/gtk/sign_in_bar.hpp"

#include <utility>

#include <gtk/gtk.h>

#include "backends/gtk/object_state.hpp"
#include "backends/gtk/permission_bar.hpp"
#include "backends/gtk/question_bar.hpp"
#include "backends/gtk/quiet_start.hpp"
#include "window_rules/page_dialogs.hpp"
#include "window_rules/sign_in_sites.hpp"

namespace verdanta::shell::gtk {

namespace {

enum Response { kAllow = 1, kRefuse = 2 };

// The bar of one view; lives as long as the view.
struct SignInBar {
  WebKitWebView* view = nullptr;
  GtkWidget* bar = nullptr;
  GtkWidget* question = nullptr;
  std::function<void()> allowed;  // empty while nothing is asked
};

GtkWidget* buttons_of(const SignInBar& bar) {
  return gtk_info_bar_get_action_area(GTK_INFO_BAR(bar.bar));
}

void close_question(SignInBar& bar) {
  bar.allowed = nullptr;
  gtk_widget_hide(bar.bar);
}

// Connected for the view, which carries the bar's state.
void on_response(GtkInfoBar*, gint response, gpointer view) {
  auto& bar = *ObjectState<SignInBar>::of(view);
  if (!bar.allowed || (response != kAllow && response != kRefuse) || is_quiet(buttons_of(bar))) {
    return;
  }
  auto allowed = std::move(bar.allowed);
  close_question(bar);
  if (response == kAllow) {
    allowed();
    relist_site_decisions(bar.view);
  }
}

// A question belongs to the page that was shown when it came.
void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  if (event == WEBKIT_LOAD_COMMITTED) {
    close_question(*static_cast<SignInBar*>(data));
  }
}

}  // namespace

void attach_sign_in_bar(WebKitWebView* view) {
  GtkWidget* overlay = gtk_widget_get_parent(GTK_WIDGET(view));
  if (overlay == nullptr || !GTK_IS_OVERLAY(overlay)) {
    return;
  }
  auto* bar =
      &ObjectState<SignInBar>::attach(view, view, nullptr, nullptr, std::function<void()>{});
  bar->bar = question_bar_new("Ablehnen", kRefuse, "Hier anmelden", kAllow, &bar->question);
  g_signal_connect_object(bar->bar, "response", G_CALLBACK(on_response), view, GConnectFlags(0));
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), bar);
  gtk_widget_set_valign(bar->bar, GTK_ALIGN_START);
  gtk_overlay_add_overlay(GTK_OVERLAY(overlay), bar->bar);
}

bool ask_for_sign_in_site(WebKitWebView* view, const std::string& address,
                          std::function<void()> allowed) {
  auto* bar = ObjectState<SignInBar>::of(view);
  if (bar == nullptr) {
    return false;
  }
  bar->allowed = std::move(allowed);
  gtk_label_set_text(GTK_LABEL(bar->question), window_rules::sign_in_question(address).c_str());
  // A click aimed at the page below, where the buttons have just appeared, answers nothing.
  start_quiet(buttons_of(*bar), window_rules::kBarQuiet);
  gtk_widget_show(bar->bar);
  // A popup whose first page is the question has not been shown yet: it shows now, to ask.
  if (GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(view));
      GTK_IS_WINDOW(window) && !gtk_widget_get_visible(window)) {
    gtk_widget_show_all(window);
  }
  return true;
}

}  // namespace verdanta::shell::gtk
