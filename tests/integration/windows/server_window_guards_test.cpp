// Downloads, permission requests and fullscreen of a server window on the real GTK shell,
// against the local HTTPS test server and its hostile pages. Runs inside run-in-test-world.sh,
// which makes server.example and other.example resolve to 127.0.0.1 and trusts the test CA.
// The save dialog is the real one: the tests find it among this process's windows and answer it
// as a user would.
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

#include "server_window_fixture.hpp"
#include "windows/fullscreen_notice.hpp"

namespace verdanta::windows {
namespace {

using testing::read_bytes;
using testing::write_bytes;

constexpr auto kDialogTitle = "Download speichern";

// This process's home with a download folder of its own, set up in main() before GLib first
// reads the XDG folders. Should a download slip through silently, it lands here too.
fs::path desktop;

fs::path download_folder() {
  return desktop / "home" / "Herunterladen";
}

void make_desktop() {
  char pattern[] = "/tmp/verdanta-guards-XXXXXX";
  desktop = mkdtemp(pattern);
  fs::create_directories(download_folder());
  fs::create_directories(desktop / "config");
  std::ofstream(desktop / "config" / "user-dirs.dirs")
      << "XDG_DOWNLOAD_DIR=\"" << download_folder().string() << "\"\n";
  setenv("HOME", (desktop / "home").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (desktop / "config").c_str(), 1);
  setenv("XDG_DATA_HOME", (desktop / "data").c_str(), 1);
}

std::vector<std::string> downloaded_files() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(download_folder())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Gives a download or dialog that must not come the time to show itself.
void settle() {
  test::pump_for(1500ms);
}

GtkFileChooser* save_dialog() {
  GtkWindow* window = visible_window([](GtkWindow* w) {
    const char* title = gtk_window_get_title(w);
    return GTK_IS_FILE_CHOOSER(w) && title != nullptr && std::string(title) == kDialogTitle;
  });
  return window != nullptr ? GTK_FILE_CHOOSER(window) : nullptr;
}

fs::path current_folder(GtkFileChooser* dialog) {
  GFile* folder = gtk_file_chooser_get_current_folder_file(dialog);
  char* path = folder != nullptr ? g_file_get_path(folder) : nullptr;
  fs::path result = path != nullptr ? path : "";
  g_free(path);
  g_clear_object(&folder);
  return result;
}

// The file chooser's question whether to replace an existing file.
GtkDialog* replace_question() {
  GtkWindow* window = visible_window([](GtkWindow* w) { return GTK_IS_MESSAGE_DIALOG(w); });
  return window != nullptr ? GTK_DIALOG(window) : nullptr;
}

std::optional<std::string> fullscreen_notice_shown() {
  GtkWindow* popup = visible_window([](GtkWindow* w) {
    return gtk_window_get_window_type(w) == GTK_WINDOW_POPUP &&
           descendant_of_type(GTK_WIDGET(w), GTK_TYPE_LABEL) != nullptr;
  });
  if (popup == nullptr) {
    return std::nullopt;
  }
  return gtk_label_get_text(GTK_LABEL(descendant_of_type(GTK_WIDGET(popup), GTK_TYPE_LABEL)));
}

// What the user does in the save dialog: the file chooser asks its replace question inside a
// nested main loop of the click, so that question is answered from a timer of that loop.
void press_save(GtkFileChooser* dialog, std::optional<GtkResponseType> replace_answer = {}) {
  if (replace_answer) {
    struct Answer {
      GtkResponseType response;
    };
    g_timeout_add_full(
        G_PRIORITY_DEFAULT, 50,
        [](gpointer data) -> gboolean {
          GtkDialog* question = replace_question();
          if (question == nullptr) {
            return G_SOURCE_CONTINUE;
          }
          gtk_dialog_response(question, static_cast<Answer*>(data)->response);
          return G_SOURCE_REMOVE;
        },
        new Answer{*replace_answer}, [](gpointer data) { delete static_cast<Answer*>(data); });
  }
  gtk_button_clicked(
      GTK_BUTTON(gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT)));
}

void press_cancel(GtkFileChooser* dialog) {
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
}

// A real input event, as GTK delivers it to a widget.
void deliver(GtkWidget* widget, GdkEvent* event) {
  GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
  gdk_event_set_device(event, event->type == GDK_KEY_PRESS ? gdk_seat_get_keyboard(seat)
                                                           : gdk_seat_get_pointer(seat));
  gtk_widget_event(widget, event);
  gdk_event_free(event);
}

void click_with_pointer(GtkWidget* widget) {
  for (const auto type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
    GdkEvent* event = gdk_event_new(type);
    event->button.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(widget)));
    event->button.button = 1;
    event->button.x = 2;
    event->button.y = 2;
    event->button.time = GDK_CURRENT_TIME;
    deliver(widget, event);
  }
}

void press_escape(GtkWidget* window) {
  GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
  event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window)));
  event->key.keyval = GDK_KEY_Escape;
  event->key.time = GDK_CURRENT_TIME;
  deliver(window, event);
}

class ServerWindowGuardsTest : public ServerWindowFixture {
 protected:
  void SetUp() override {
    for (const auto& name : downloaded_files()) {
      fs::remove_all(download_folder() / name);
    }
    ServerWindowFixture::SetUp();
  }

  void TearDown() override {
    // Closing the window cancels what it still asks.
    ServerWindowFixture::TearDown();
    pump_until([] { return save_dialog() == nullptr; });
  }

  void click(const std::string& id) { run("document.getElementById('" + id + "').click()"); }
  void click_in_frame(const std::string& id) {
    run("document.getElementById('frame').contentWindow.postMessage('" + id + "', '*')");
  }

  // The dialog once it shows its folder, which it reads in the background.
  GtkFileChooser* wait_for_save_dialog() {
    pump_until([] { return save_dialog() != nullptr && !current_folder(save_dialog()).empty(); });
    return save_dialog();
  }

  long requests_from(std::string_view host, std::string_view target) const {
    long count = 0;
    for (const auto& request : server_.requests()) {
      const auto* value = request.header("Host");
      count += request.target == target && value != nullptr && value->starts_with(host);
    }
    return count;
  }
};

// Every way of the server's page to start a download opens the save dialog in the download
// folder, with the server's name cleaned of path parts; nothing is written before an answer, and
// nothing after a cancel.
TEST_F(ServerWindowGuardsTest, EveryDownloadWaitsForTheSaveDialog) {
  struct Case {
    std::string link;
    std::string proposed;
  };
  const std::vector<Case> cases = {
      {"attachment", "Bericht.txt"},
      {"named", "Notiz.txt"},
      {"data", "Daten.txt"},
      {"blob", "Blob.txt"},
  };
  open("/downloads");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    click(c.link);
    GtkFileChooser* dialog = wait_for_save_dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(dialog)),
              GTK_WINDOW(gtk_widget_get_toplevel(GTK_WIDGET(view()))));
    char* name = gtk_file_chooser_get_current_name(dialog);
    EXPECT_EQ(std::string(name), c.proposed);
    g_free(name);
    EXPECT_EQ(current_folder(dialog), download_folder());
    settle();
    EXPECT_EQ(downloaded_files(), std::vector<std::string>{});

    press_cancel(dialog);
    EXPECT_TRUE(pump_until([] { return save_dialog() == nullptr; }));
    settle();
    EXPECT_EQ(downloaded_files(), std::vector<std::string>{});
  }
}

TEST_F(ServerWindowGuardsTest, AcceptedDownloadAppearsUnderTheChosenNameWhenComplete) {
  open("/downloads");
  click("attachment");
  GtkFileChooser* dialog = wait_for_save_dialog();
  ASSERT_NE(dialog, nullptr);
  gtk_file_chooser_set_current_name(dialog, "Quartal.txt");
  press_save(dialog);
  const auto saved = download_folder() / "Quartal.txt";
  EXPECT_TRUE(pump_until([&] { return read_bytes(saved) == "Bericht vom Server\n"; }));
  settle();
  // The temporary file the engine wrote into is gone with the move.
  EXPECT_EQ(downloaded_files(), std::vector<std::string>{"Quartal.txt"});
}

TEST_F(ServerWindowGuardsTest, ExistingFileIsReplacedOnlyAfterTheUserAgreed) {
  const auto existing = download_folder() / "Bericht.txt";
  write_bytes(existing, "eigene Daten\n\x01\x02");
  open("/downloads");

  click("attachment");
  GtkFileChooser* dialog = wait_for_save_dialog();
  ASSERT_NE(dialog, nullptr);
  press_save(dialog, GTK_RESPONSE_CANCEL);
  settle();
  ASSERT_EQ(save_dialog(), dialog) << "the dialog stays after the user kept the file";
  press_cancel(dialog);
  settle();
  EXPECT_EQ(read_bytes(existing), "eigene Daten\n\x01\x02");
  EXPECT_EQ(downloaded_files(), std::vector<std::string>{"Bericht.txt"});

  click("attachment");
  dialog = wait_for_save_dialog();
  ASSERT_NE(dialog, nullptr);
  press_save(dialog, GTK_RESPONSE_ACCEPT);
  EXPECT_TRUE(pump_until([&] { return read_bytes(existing) == "Bericht vom Server\n"; }));
  settle();
  EXPECT_EQ(downloaded_files(), std::vector<std::string>{"Bericht.txt"});
}

TEST_F(ServerWindowGuardsTest, ClosingTheWindowTakesItsSaveDialogAlong) {
  open("/downloads");
  click("attachment");
  ASSERT_NE(wait_for_save_dialog(), nullptr);
  shell_->destroy_window(label());
  EXPECT_TRUE(pump_until([] { return save_dialog() == nullptr; }));
  settle();
  EXPECT_EQ(downloaded_files(), std::vector<std::string>{});
}

// A frame of another origin in the server's page gets neither a dialog nor a file, whichever
// way it tries; the server's own links beside it still ask, except the data: link, which names
// no origin and so cannot be told from the frame's.
TEST_F(ServerWindowGuardsTest, ForeignFrameCannotDownload) {
  // The page's load ends after its frame's: the frame's links and its listener are in place.
  open("/downloads-framed");
  ASSERT_EQ(requests_from("other.example", "/download-frame"), 1);
  for (const std::string link : {"attachment", "named", "data", "blob"}) {
    SCOPED_TRACE(link);
    click_in_frame(link);
    settle();
    EXPECT_EQ(save_dialog(), nullptr);
    EXPECT_EQ(downloaded_files(), std::vector<std::string>{});
  }
  // The frame did click: the links that reach its server were requested.
  EXPECT_TRUE(pump_until([&] { return requests_from("other.example", "/attachment") == 1; }));

  struct Case {
    std::string link;
    bool asks;
  };
  for (const auto& c :
       std::vector<Case>{{"attachment", true}, {"named", true}, {"blob", true}, {"data", false}}) {
    SCOPED_TRACE(c.link);
    click(c.link);
    if (c.asks) {
      GtkFileChooser* dialog = wait_for_save_dialog();
      ASSERT_NE(dialog, nullptr);
      press_cancel(dialog);
    }
    settle();
    EXPECT_EQ(save_dialog(), nullptr);
  }
  EXPECT_EQ(downloaded_files(), std::vector<std::string>{});
}

// A saved download shows in the title bar's list: its progress and size while it runs,
// "Abbrechen" to stop it, and once complete its size with the buttons to open it.
TEST_F(ServerWindowGuardsTest, SavedDownloadsAreListedWithProgress) {
  open("/downloads");
  GtkWidget* title_bar =
      gtk_window_get_titlebar(GTK_WINDOW(gtk_widget_get_toplevel(GTK_WIDGET(view()))));
  GtkWidget* button = nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(title_bar));
  for (GList* it = children; it != nullptr; it = it->next) {
    const char* tip = gtk_widget_get_tooltip_text(GTK_WIDGET(it->data));
    if (GTK_IS_MENU_BUTTON(it->data) && tip != nullptr && std::string(tip) == "Downloads") {
      button = GTK_WIDGET(it->data);
    }
  }
  g_list_free(children);
  ASSERT_NE(button, nullptr);
  EXPECT_FALSE(gtk_widget_get_visible(button));
  GtkWidget* list =
      gtk_bin_get_child(GTK_BIN(gtk_menu_button_get_popover(GTK_MENU_BUTTON(button))));
  const auto shows = [&](const std::vector<std::string>& texts) {
    return pump_until([&] { return test::visible_texts(list) == texts; });
  };

  click("slow");
  press_save(wait_for_save_dialog());
  EXPECT_TRUE(shows({"Langsam.bin", "100,0 kB von 200,0 kB", "Abbrechen"}))
      << ::testing::PrintToString(test::visible_texts(list));
  EXPECT_TRUE(gtk_widget_get_visible(button));
  EXPECT_DOUBLE_EQ(gtk_progress_bar_get_fraction(
                       GTK_PROGRESS_BAR(descendant_of_type(list, GTK_TYPE_PROGRESS_BAR))),
                   0.5);
  gtk_button_clicked(GTK_BUTTON(descendant_of_type(list, GTK_TYPE_BUTTON)));
  EXPECT_TRUE(shows({"Langsam.bin", "Abgebrochen"}))
      << ::testing::PrintToString(test::visible_texts(list));

  click("attachment");
  press_save(wait_for_save_dialog());
  EXPECT_TRUE(shows(
      {"Bericht.txt", "19 Bytes", "Öffnen", "Im Ordner zeigen", "Langsam.bin", "Abgebrochen"}))
      << ::testing::PrintToString(test::visible_texts(list));
  settle();
  EXPECT_EQ(downloaded_files(), std::vector<std::string>{"Bericht.txt"});
}

// The selection window asks nobody: whatever it shows is refused every permission.
TEST_F(ServerWindowGuardsTest, SelectionWindowRefusesPermissionsWithoutAsking) {
  open_selection_window(origin_ + "/permissions");
  ASSERT_TRUE(shell_->evaluate_script("selector", "ask()").ok());
  EXPECT_TRUE(pump_until([&] { return page_title().starts_with("denied"); })) << page_title();
  // The engine answers "prompt" for camera and microphone until the page has asked for them,
  // whatever the program says, so that a page cannot learn a refusal it never met.
  EXPECT_EQ(page_title(),
            "denied geolocation error 1 geolocation=denied notifications=denied camera=prompt "
            "microphone=prompt");
  EXPECT_EQ(visible_window([](GtkWindow* w) { return GTK_IS_DIALOG(w); }), nullptr);
  EXPECT_EQ(descendant_of_type(GTK_WIDGET(visible_window([](GtkWindow*) { return true; })),
                               GTK_TYPE_INFO_BAR),
            nullptr);
}

// A script may click the button itself (the engine takes a script of the program for a user's
// action), but only the user's own input opens fullscreen.
TEST_F(ServerWindowGuardsTest, FullscreenOnlyAfterTheUsersOwnInput) {
  open("/fullscreen");
  click("full");
  EXPECT_TRUE(pump_until([&] { return page_title() == "kein Vollbild"; })) << page_title();
  EXPECT_EQ(fullscreen_notice_shown(), std::nullopt);

  click_with_pointer(GTK_WIDGET(view()));
  click("full");
  EXPECT_TRUE(pump_until([&] { return page_title() == "Vollbild"; })) << page_title();
  EXPECT_EQ(fullscreen_notice_shown(), fullscreen_notice(origin_));

  press_escape(gtk_widget_get_toplevel(GTK_WIDGET(view())));
  EXPECT_TRUE(pump_until([&] { return page_title() == "kein Vollbild"; })) << page_title();
  EXPECT_EQ(fullscreen_notice_shown(), std::nullopt);
}

// A popup that the server's page opens on its own origin decides like the window itself.
TEST_F(ServerWindowGuardsTest, PopupOfTheServerAsksBeforeDownloading) {
  open("/popup");
  WebKitWebView* opener = view();
  click("same");
  WebKitWebView* popup = nullptr;
  ASSERT_TRUE(pump_until([&] {
    GtkWindow* window = visible_window([&](GtkWindow* w) {
      auto* found = descendant_of_type(GTK_WIDGET(w), WEBKIT_TYPE_WEB_VIEW);
      return found != nullptr && found != GTK_WIDGET(opener);
    });
    popup = window != nullptr
                ? WEBKIT_WEB_VIEW(descendant_of_type(GTK_WIDGET(window), WEBKIT_TYPE_WEB_VIEW))
                : nullptr;
    const char* uri = popup != nullptr ? webkit_web_view_get_uri(popup) : nullptr;
    return uri != nullptr && !webkit_web_view_is_loading(popup) && uri == origin_ + "/";
  }));
  webkit_web_view_evaluate_javascript(
      popup,
      "const link = document.createElement('a');"
      "link.href = 'data:text/plain,Daten'; link.download = 'x.txt';"
      "document.body.append(link); link.click();",
      -1, nullptr, nullptr, nullptr, nullptr, nullptr);
  GtkFileChooser* dialog = wait_for_save_dialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(dialog)),
            GTK_WINDOW(gtk_widget_get_toplevel(GTK_WIDGET(popup))));
  press_cancel(dialog);
  settle();
  EXPECT_EQ(downloaded_files(), std::vector<std::string>{});
}

// The selection window has no server: nothing it shows may download or fill the screen.
TEST_F(ServerWindowGuardsTest, SelectionWindowNeitherDownloadsNorGoesFullscreen) {
  open_selection_window("about:blank");
  ASSERT_TRUE(
      shell_
          ->evaluate_script("selector",
                            "document.title = 'Vollbild ' + (document.fullscreenEnabled === true);"
                            "const link = document.createElement('a');"
                            "link.href = 'data:text/plain,Daten'; link.download = 'x.txt';"
                            "document.documentElement.append(link); link.click();")
          .ok());
  EXPECT_TRUE(pump_until([&] { return page_title() == "Vollbild false"; })) << page_title();
  settle();
  EXPECT_EQ(save_dialog(), nullptr);
  EXPECT_EQ(downloaded_files(), std::vector<std::string>{});
}

}  // namespace
}  // namespace verdanta::windows

int main(int argc, char** argv) {
  verdanta::windows::make_desktop();
  // The file chooser keeps its settings; without a session bus they stay in memory.
  setenv("GSETTINGS_BACKEND", "memory", 1);
  testing::InitGoogleTest(&argc, argv);
  const int failed = RUN_ALL_TESTS();
  std::error_code ignored;
  std::filesystem::remove_all(verdanta::windows::desktop, ignored);
  return failed;
}
