// What a frame of another origin, or a page on its own, cannot do in the server's name: open a
// window that it fills itself, ask for credentials, open many windows with one click, or close
// the window.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <string>
#include <vector>

#include "server_window_fixture.hpp"

namespace verdanta::window_rules {
namespace {

void settle() {
  pump_until([] { return false; }, 1500ms);
}

// Every top-level window with a web view: the server window and its popups.
std::vector<WebKitWebView*> views() {
  std::vector<WebKitWebView*> found;
  GList* all = gtk_window_list_toplevels();
  for (GList* it = all; it != nullptr; it = it->next) {
    GtkWidget* view = descendant_of_type(GTK_WIDGET(it->data), WEBKIT_TYPE_WEB_VIEW);
    if (view != nullptr && gtk_widget_get_visible(GTK_WIDGET(it->data))) {
      found.push_back(WEBKIT_WEB_VIEW(view));
    }
  }
  g_list_free(all);
  return found;
}

class ServerWindowForeignTest : public ServerWindowFixture {
 protected:
  void tell_frame(const std::string& message) {
    run("document.getElementById('frame').contentWindow.postMessage(" + message + ", '*')");
  }

  void wait_for_title(const std::string& title) {
    EXPECT_TRUE(pump_until([&] { return page_title() == title; })) << page_title();
  }
};

// A foreign frame's about:blank window would show its own content under the server's title:
// it is not made, while the same frame may still open a page of the server.
TEST_F(ServerWindowForeignTest, ForeignFrameGetsNoBlankWindow) {
  open("/opening-framed");
  ASSERT_TRUE(pump_until([&] { return requests_from("other.example", "/opening-frame") > 0; }));
  settle();
  tell_frame("{blank: true}");
  wait_for_title("Rahmen: zu");
  settle();
  EXPECT_EQ(views().size(), 1u);

  tell_frame("{address: location.origin + '/find'}");
  wait_for_title("Rahmen: offen");
  EXPECT_TRUE(pump_until([] { return views().size() == 2; }));
}

// The server's own page may open an about:blank window, but nothing in it acts in the server's
// name: its address is nobody's, so its permission requests are refused without a bar.
TEST_F(ServerWindowForeignTest, BlankWindowOfTheServerAsksForNothing) {
  open("/find");
  run("window.blank = window.open('about:blank'); document.title = blank ? 'offen' : 'zu'");
  wait_for_title("offen");
  ASSERT_TRUE(pump_until([] { return views().size() == 2; }));
  run("blank.Notification.requestPermission().then((p) => { document.title = 'Popup: ' + p; })");
  wait_for_title("Popup: denied");
  for (WebKitWebView* shown : views()) {
    GtkWidget* bar =
        descendant_of_type(gtk_widget_get_toplevel(GTK_WIDGET(shown)), GTK_TYPE_INFO_BAR);
    EXPECT_TRUE(bar == nullptr || !gtk_widget_get_visible(bar));
  }
}

TEST_F(ServerWindowForeignTest, OneClickOpensOneWindow) {
  open("/popup-burst");
  run("document.getElementById('burst').click()");
  EXPECT_TRUE(pump_until([] { return views().size() == 2; }));
  settle();
  EXPECT_EQ(views().size(), 2u);
}

// window.close() closes only a window the page opened itself: never the server window, which
// may be the program's last.
TEST_F(ServerWindowForeignTest, ScriptClosesOnlyWindowsItOpened) {
  open("/find");
  run("window.close()");
  settle();
  EXPECT_TRUE(shell_->has_window(label()));
  EXPECT_EQ(views().size(), 1u);

  run("window.opened = window.open('/find')");
  ASSERT_TRUE(pump_until([] { return views().size() == 2; }));
  run("opened.close()");
  EXPECT_TRUE(pump_until([] { return views().size() == 1; }));
  EXPECT_TRUE(shell_->has_window(label()));
}

// The login dialog over the window, if one is open.
GtkWindow* login_dialog() {
  return visible_window([](GtkWindow* candidate) {
    const char* title = gtk_window_get_title(candidate);
    return title != nullptr && std::string(title) == "Anmeldung";
  });
}

// A foreign frame's 401 is refused without a dialog; the server's own gets the login dialog,
// which quotes the realm as the server's words.
TEST_F(ServerWindowForeignTest, ForeignFrameAsksForNoCredentials) {
  open("/find");
  run("location.href = '/auth-framed'");
  ASSERT_TRUE(pump_until([&] { return requests_from("other.example", "/needs-auth") > 0; }));
  settle();
  EXPECT_EQ(login_dialog(), nullptr);

  run("location.href = '/auth-framed-same'");
  ASSERT_TRUE(pump_until([] { return login_dialog() != nullptr; }));
  GtkWindow* dialog = login_dialog();
  EXPECT_EQ(gtk_window_get_transient_for(dialog), GTK_WINDOW(window()));
  const auto texts = test::visible_texts(GTK_WIDGET(dialog));
  EXPECT_NE(std::find(texts.begin(), texts.end(),
                      "Der Server schreibt: „Bitte hier das Kennwort eingeben“"),
            texts.end());
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

}  // namespace
}  // namespace verdanta::window_rules
