// What a server page may ask for: the permission bar above the page, the decisions that the
// profile keeps, and their reset from the title bar.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <utility>

#include "server_window_fixture.hpp"

namespace verdanta::window_rules {
namespace {

constexpr auto kNotifications = " möchte dir Benachrichtigungen senden.";
constexpr auto kGeolocation = " möchte deinen Standort verwenden.";

class ServerWindowPermissionsTest : public ServerWindowFixture {
 protected:
  GtkInfoBar* bar() { return GTK_INFO_BAR(descendant_of_type(window(), GTK_TYPE_INFO_BAR)); }

  // The bar's question to the user: it names the server's origin, here with its port.
  std::string asks(const char* question) const {
    return "server.example:" + std::to_string(server_.port()) + question;
  }

  // The question the bar asks, or "" while it is hidden.
  std::string question() {
    GtkInfoBar* shown = bar();
    if (shown == nullptr || !gtk_widget_get_visible(GTK_WIDGET(shown))) {
      return "";
    }
    return gtk_label_get_text(
        GTK_LABEL(descendant_of_type(gtk_info_bar_get_content_area(shown), GTK_TYPE_LABEL)));
  }

  GtkWidget* button(const std::string& button_label) {
    GList* buttons = gtk_container_get_children(GTK_CONTAINER(gtk_info_bar_get_action_area(bar())));
    GtkWidget* found = nullptr;
    for (GList* it = buttons; it != nullptr; it = it->next) {
      if (GTK_IS_BUTTON(it->data) && button_label == gtk_button_get_label(GTK_BUTTON(it->data))) {
        found = GTK_WIDGET(it->data);
      }
    }
    g_list_free(buttons);
    return found;
  }

  // Clicks the bar's button with this label, as the user does once it takes clicks.
  void answer(const std::string& button_label) {
    GtkWidget* found = button(button_label);
    ASSERT_NE(found, nullptr) << button_label;
    ASSERT_TRUE(pump_until([&] { return gtk_widget_is_sensitive(found); }));
    gtk_button_clicked(GTK_BUTTON(found));
  }

  void wait_for_question(const std::string& text) {
    EXPECT_TRUE(pump_until([&] { return question() == text; })) << question();
  }

  void wait_for_title(const std::string& title) {
    EXPECT_TRUE(pump_until([&] { return page_title() == title; })) << page_title();
  }

  GtkWidget* site_permissions_button() {
    return descendant_of_type(gtk_window_get_titlebar(GTK_WINDOW(window())), GTK_TYPE_MENU_BUTTON);
  }

  fs::path decisions_file() const { return data_folder_ / "site-permissions"; }

  GtkWidget* popover_content() {
    auto* popover = gtk_menu_button_get_popover(GTK_MENU_BUTTON(site_permissions_button()));
    return gtk_bin_get_child(GTK_BIN(popover));
  }

  // The popover's buttons, top to bottom.
  std::vector<GtkWidget*> popover_buttons() {
    std::vector<GtkWidget*> buttons;
    for (GtkWidget* widget : test::visible_descendants(popover_content())) {
      if (GTK_IS_BUTTON(widget)) {
        buttons.push_back(widget);
      }
    }
    return buttons;
  }

  // Runs `action` and waits until the page it (re)starts has loaded.
  void until_loaded(const std::function<void()>& action) {
    int finished = 0;
    const gulong handler =
        g_signal_connect(view(), "load-changed",
                         G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
                           *static_cast<int*>(data) += event == WEBKIT_LOAD_FINISHED;
                         }),
                         &finished);
    action();
    EXPECT_TRUE(pump_until([&] { return finished > 0; }));
    g_signal_handler_disconnect(view(), handler);
  }
};

constexpr auto kAfterDecisions =
    "granted geolocation error 1 geolocation=denied notifications=granted camera=prompt "
    "microphone=prompt";

// The first request asks, "Erlauben" and "Blockieren" are kept in the profile's browser data and
// answer the next requests, the queries and Notification.permission, also after a restart.
TEST_F(ServerWindowPermissionsTest, DecisionsAreAskedOnceAndKept) {
  open("/permissions");
  EXPECT_EQ(question(), "");
  EXPECT_FALSE(gtk_widget_get_visible(site_permissions_button()));
  GtkAllocation before;
  gtk_widget_get_allocation(GTK_WIDGET(view()), &before);
  run("ask()");
  wait_for_question(asks(kNotifications));
  // The bar lies over the top of the page, which stays where it was under the pointer.
  EXPECT_TRUE(pump_until([&] { return gtk_widget_get_allocated_height(GTK_WIDGET(bar())) > 1; }));
  GtkAllocation asking;
  gtk_widget_get_allocation(GTK_WIDGET(view()), &asking);
  EXPECT_EQ(std::pair(asking.y, asking.height), std::pair(before.y, before.height));
  int x = -1;
  int y = -1;
  ASSERT_TRUE(
      gtk_widget_translate_coordinates(GTK_WIDGET(bar()), GTK_WIDGET(view()), 0, 0, &x, &y));
  EXPECT_EQ(y, 0) << "over the top of the page";
  answer("Erlauben");
  wait_for_question(asks(kGeolocation));
  answer("Blockieren");
  wait_for_title(kAfterDecisions);
  EXPECT_EQ(question(), "");
  EXPECT_EQ(text_of(decisions_file()), "notifications allow\ngeolocation block\n");
  EXPECT_TRUE(gtk_widget_get_visible(site_permissions_button()));

  shell_.reset();
  start_shell();
  open("/permissions");
  run("document.title = 'Benachrichtigungen ' + Notification.permission");
  wait_for_title("Benachrichtigungen granted");
  run("ask()");
  wait_for_title(kAfterDecisions);
  EXPECT_EQ(question(), "");
}

// The title bar's list forgets one decision or all of them, at once and in the engine too: after
// a reset and a reload the page reads Notification.permission "default" and is asked again.
TEST_F(ServerWindowPermissionsTest, ResetForgetsTheDecisions) {
  open("/permissions");
  run("ask()");
  wait_for_question(asks(kNotifications));
  answer("Erlauben");
  wait_for_question(asks(kGeolocation));
  answer("Blockieren");
  wait_for_title(kAfterDecisions);
  ASSERT_EQ(text_of(decisions_file()), "notifications allow\ngeolocation block\n");

  // The popover is not shown; its content is.
  EXPECT_EQ(test::visible_texts(popover_content()),
            (std::vector<std::string>{"Berechtigungen der Website", "Benachrichtigungen: erlaubt",
                                      "Standort: blockiert", "Zurücksetzen"}));
  auto buttons = popover_buttons();
  ASSERT_EQ(buttons.size(), 3u) << "one for each decision, one for all";
  EXPECT_EQ(gtk_button_get_label(GTK_BUTTON(buttons[2])), std::string("Zurücksetzen"));

  // The line's own button forgets its decision alone, and the page starts again.
  until_loaded([&] { gtk_button_clicked(GTK_BUTTON(buttons[1])); });
  EXPECT_EQ(text_of(decisions_file()), "notifications allow\n");
  EXPECT_EQ(test::visible_texts(popover_content()),
            (std::vector<std::string>{"Berechtigungen der Website", "Benachrichtigungen: erlaubt",
                                      "Zurücksetzen"}));
  EXPECT_TRUE(gtk_widget_get_visible(site_permissions_button()));
  run("ask()");
  wait_for_question(asks(kGeolocation));
  answer("Blockieren");
  wait_for_title(kAfterDecisions);

  buttons = popover_buttons();
  ASSERT_EQ(buttons.size(), 3u);
  until_loaded([&] { gtk_button_clicked(GTK_BUTTON(buttons[2])); });
  EXPECT_FALSE(fs::exists(decisions_file()));
  EXPECT_FALSE(gtk_widget_get_visible(site_permissions_button()));

  run("navigator.permissions.query({ name: 'notifications' }).then((s) => {"
      "document.title = 'Abfrage ' + s.state; })");
  wait_for_title("Abfrage prompt");
  until_loaded([&] { webkit_web_view_reload(view()); });
  run("document.title = 'Benachrichtigungen ' + Notification.permission");
  wait_for_title("Benachrichtigungen default");
  run("ask()");
  wait_for_question(asks(kNotifications));
}

// A double-click on a page button under the place where "Erlauben" appears answers nothing:
// the buttons take no click until the bar has been shown for a while, for each new question.
TEST_F(ServerWindowPermissionsTest, BarIgnoresClicksRightAfterItAppears) {
  open("/permissions");
  run("ask()");
  wait_for_question(asks(kNotifications));
  GtkWidget* allow = button("Erlauben");
  ASSERT_NE(allow, nullptr);
  EXPECT_FALSE(gtk_widget_is_sensitive(allow));
  EXPECT_FALSE(gtk_widget_is_sensitive(button("Blockieren")));
  // What still reaches the bar while it is insensitive, a script's click included, counts not.
  gtk_button_clicked(GTK_BUTTON(allow));
  EXPECT_EQ(question(), asks(kNotifications));
  EXPECT_FALSE(fs::exists(decisions_file()));

  answer("Erlauben");
  wait_for_question(asks(kGeolocation));
  EXPECT_FALSE(gtk_widget_is_sensitive(button("Blockieren"))) << "a new question starts again";
  gtk_button_clicked(GTK_BUTTON(button("Blockieren")));
  EXPECT_EQ(question(), asks(kGeolocation));
  answer("Blockieren");
  wait_for_title(kAfterDecisions);
  EXPECT_EQ(text_of(decisions_file()), "notifications allow\ngeolocation block\n");
}

// Decisions that the file does not hold in its exact form are no decisions.
TEST_F(ServerWindowPermissionsTest, DamagedDecisionsFileAsksAgain) {
  open("/permissions");
  shell_.reset();
  std::ofstream(decisions_file(), std::ios::binary) << "notifications allow\nnotifications allow\n";
  start_shell();
  open("/permissions");
  run("ask()");
  wait_for_question(asks(kNotifications));
}

// A frame of another origin that the page lets use location and camera asks in vain, and the
// user never sees its question. The engine does not say which frame asks, so while the frame is
// in the page the server's own requests are refused without a bar too, and queries say "denied".
TEST_F(ServerWindowPermissionsTest, ForeignFrameIsRefusedWithoutAsking) {
  open("/permissions-framed");
  ASSERT_TRUE(pump_until([&] { return requests_from("other.example", "/permission-frame") > 0; }));
  run("document.getElementById('frame').contentWindow.postMessage('ask', '*')");
  EXPECT_TRUE(pump_until([&] { return page_title().starts_with("Rahmen: "); }));
  const std::string answers = page_title();
  EXPECT_TRUE(answers.starts_with("Rahmen: denied geolocation error 1 camera ")) << answers;
  EXPECT_NE(answers, "Rahmen: denied geolocation error 1 camera") << "the camera was given";
  EXPECT_EQ(question(), "");

  // The engine answers camera and microphone queries as "prompt" whatever the window says.
  run("ask()");
  wait_for_title(
      "denied geolocation error 1 geolocation=denied notifications=denied camera=prompt "
      "microphone=prompt");
  EXPECT_EQ(question(), "");
  EXPECT_FALSE(fs::exists(decisions_file()));
}

}  // namespace
}  // namespace verdanta::window_rules
