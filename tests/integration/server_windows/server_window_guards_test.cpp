// Downloads, permission requests and fullscreen of a server window on the real GTK shell,
// against the local HTTPS test server and its hostile pages. Runs inside run-in-test-world.sh,
// which makes server.example and other.example resolve to 127.0.0.1 and trusts the test CA.
// The save dialog is the real one: the tests find it among this process's windows and answer it
// as a user would.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <vector>

#include "gtk_downloads.hpp"
#include "server_window_fixture.hpp"
#include "window_rules/fullscreen_notice.hpp"
#include "window_rules/page_dialogs.hpp"

namespace verdanta::window_rules {
namespace {

using test::click_with_pointer;
using test::current_folder;
using test::deliver;
using test::download_folder;
using test::downloaded_files;
using test::save_dialog;
using testing::read_bytes;
using testing::write_bytes;

// Gives a download or dialog that must not come the time to show itself.
void settle() {
  test::pump_for(1500ms);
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

GtkWidget* accept_button(GtkFileChooser* dialog) {
  return gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
}

// The field with the proposed name.
GtkWidget* name_field(GtkFileChooser* dialog) {
  char* name = gtk_file_chooser_get_current_name(dialog);
  const std::string wanted = name != nullptr ? name : "";
  g_free(name);
  for (GtkWidget* widget : test::visible_descendants(GTK_WIDGET(dialog))) {
    if (GTK_IS_ENTRY(widget) && gtk_entry_get_text(GTK_ENTRY(widget)) == wanted) {
      return widget;
    }
  }
  return nullptr;
}

long visible_save_dialogs() {
  long count = 0;
  GList* all = gtk_window_list_toplevels();
  for (GList* it = all; it != nullptr; it = it->next) {
    const char* title = gtk_window_get_title(GTK_WINDOW(it->data));
    count += GTK_IS_FILE_CHOOSER(it->data) && gtk_widget_get_visible(GTK_WIDGET(it->data)) &&
             title != nullptr && std::string(title) == test::kSaveDialogTitle;
  }
  g_list_free(all);
  return count;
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
  GtkWidget* save = accept_button(dialog);
  ASSERT_TRUE(pump_until([&] { return gtk_widget_is_sensitive(save); }));
  gtk_button_clicked(GTK_BUTTON(save));
}

void press_cancel(GtkFileChooser* dialog) {
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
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

  void open(const std::string& path) {
    ServerWindowFixture::open(path);
    // The blob link and the frame are made by script and by a second load.
    settle();
  }

  // The user's click into the page, then the link's: the engine takes the program's script for
  // a user's action, the program's guards only the press in the view.
  void click(const std::string& id) {
    click_with_pointer(GTK_WIDGET(view()));
    script_click(id);
  }
  // A click of the page's own script, without the user.
  void script_click(const std::string& id) { run("document.getElementById('" + id + "').click()"); }
  void click_in_frame(const std::string& id) {
    click_with_pointer(GTK_WIDGET(view()));
    run("document.getElementById('frame').contentWindow.postMessage('" + id + "', '*')");
  }

  // The dialog once it shows its folder, which it reads in the background.
  GtkFileChooser* wait_for_save_dialog() {
    pump_until([] { return save_dialog() != nullptr && !current_folder(save_dialog()).empty(); });
    return save_dialog();
  }

  // The page's script clicks the "named" link `count` times, one after the other, and then
  // names the page `done`.
  void clicks_by_script(int count, const std::string& done) {
    run("{ let left = " + std::to_string(count) +
        "; const timer = setInterval(() => { if (left-- === 0) { clearInterval(timer);"
        " document.title = '" +
        done + "'; } else { document.getElementById('named').click(); } }, 20); }");
    EXPECT_TRUE(pump_until([&] { return page_title() == done; })) << page_title();
    settle();
  }

  // The title bar's button that shows the downloads list.
  GtkWidget* downloads_button() {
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
    return button;
  }

  GtkWidget* downloads_list() {
    return gtk_bin_get_child(
        GTK_BIN(gtk_menu_button_get_popover(GTK_MENU_BUTTON(downloads_button()))));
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

// The report's page: downloads its own script starts, thirty at once, get no dialog and no file;
// the list says why, for the newest few. One click of the user lets one of them ask.
TEST_F(ServerWindowGuardsTest, DownloadWithoutTheUsersInputGetsNoDialog) {
  open("/downloads");
  script_click("attachment");
  settle();
  EXPECT_EQ(save_dialog(), nullptr);
  EXPECT_TRUE(gtk_widget_get_visible(downloads_button()));
  const std::string why = unasked_download_text();
  EXPECT_EQ(test::visible_texts(downloads_list()), (std::vector<std::string>{"Bericht.txt", why}));

  clicks_by_script(30, "ohne Klick");
  EXPECT_EQ(save_dialog(), nullptr);
  std::vector<std::string> newest;
  for (int i = 0; i < 5; ++i) {
    newest.insert(newest.end(), {"Notiz.txt", why});
  }
  EXPECT_TRUE(pump_until([&] { return test::visible_texts(downloads_list()) == newest; }))
      << ::testing::PrintToString(test::visible_texts(downloads_list()));

  click_with_pointer(GTK_WIDGET(view()));
  clicks_by_script(30, "nach einem Klick");
  GtkFileChooser* dialog = wait_for_save_dialog();
  ASSERT_NE(dialog, nullptr);
  press_cancel(dialog);
  settle();
  EXPECT_EQ(save_dialog(), nullptr) << "one click, one dialog";
  EXPECT_EQ(downloaded_files(), std::vector<std::string>{});
}

// Two downloads the user clicked: the second dialog opens once the first is answered.
TEST_F(ServerWindowGuardsTest, ClickedDownloadsAskOneAtATime) {
  open("/downloads");
  click("attachment");
  GtkFileChooser* first = wait_for_save_dialog();
  ASSERT_NE(first, nullptr);
  click("named");
  settle();
  EXPECT_EQ(visible_save_dialogs(), 1);
  EXPECT_EQ(save_dialog(), first);
  char* name = gtk_file_chooser_get_current_name(first);
  EXPECT_EQ(std::string(name), "Bericht.txt");
  g_free(name);

  press_cancel(first);
  ASSERT_TRUE(pump_until([&] {
    GtkFileChooser* next = save_dialog();
    char* proposed = next != nullptr ? gtk_file_chooser_get_current_name(next) : nullptr;
    const bool second = proposed != nullptr && std::string(proposed) == "Notiz.txt";
    g_free(proposed);
    return second;
  }));
  EXPECT_EQ(visible_save_dialogs(), 1);
  press_save(wait_for_save_dialog());
  EXPECT_TRUE(
      pump_until([&] { return downloaded_files() == std::vector<std::string>{"Notiz.txt"}; }));
}

// What the window manager sends when the user closes `window`, through GDK's queue.
void request_close(GtkWidget* window) {
  GdkEvent* event = gdk_event_new(GDK_DELETE);
  event->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window)));
  gdk_event_put(event);
  gdk_event_free(event);
}

// Closing the window, by the program or by the user while the dialog holds it, cancels its open
// dialog and the download that waits behind it.
TEST_F(ServerWindowGuardsTest, ClosingTheWindowCancelsTheDownloadsThatWait) {
  for (const bool by_user : {false, true}) {
    SCOPED_TRACE(by_user ? "the user's close" : "the program's close");
    open("/downloads");
    click("attachment");
    ASSERT_NE(wait_for_save_dialog(), nullptr);
    click("named");
    settle();
    if (by_user) {
      request_close(gtk_widget_get_toplevel(GTK_WIDGET(view())));
    } else {
      shell_->destroy_window(label());
    }
    EXPECT_TRUE(pump_until([&] { return view() == nullptr; }));
    EXPECT_TRUE(pump_until([] { return save_dialog() == nullptr; }));
    settle();
    EXPECT_EQ(save_dialog(), nullptr);
    EXPECT_EQ(downloaded_files(), std::vector<std::string>{});
  }
}

// The report's chat field: typing meant for the page finds the dialog's name field and its
// default button insensitive for its first second, and Enter saves nothing.
TEST_F(ServerWindowGuardsTest, SaveDialogTakesNoKeyRightAfterItAppears) {
  open("/downloads");
  click("attachment");
  ASSERT_TRUE(pump_until([] { return save_dialog() != nullptr; }));
  GtkFileChooser* dialog = save_dialog();
  GtkWidget* name = name_field(dialog);
  ASSERT_NE(name, nullptr);
  EXPECT_FALSE(gtk_widget_is_sensitive(name));
  EXPECT_FALSE(gtk_widget_is_sensitive(accept_button(dialog)));
  test::press_key(GTK_WIDGET(dialog), GDK_KEY_Return);
  // An answer that still reaches the dialog then, as a script's click would, counts not.
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  settle();
  EXPECT_EQ(save_dialog(), dialog);
  EXPECT_EQ(downloaded_files(), std::vector<std::string>{});

  EXPECT_TRUE(pump_until([&] { return gtk_widget_is_sensitive(name); }));
  EXPECT_TRUE(gtk_widget_is_sensitive(accept_button(dialog)));
  EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(dialog)), name) << "the name field has the keys";
  test::press_key(GTK_WIDGET(dialog), GDK_KEY_Return);
  EXPECT_TRUE(pump_until(
      [&] { return read_bytes(download_folder() / "Bericht.txt") == "Bericht vom Server\n"; }));
}

// A button press as the desktop delivers it: through GTK's main handler, which sends it to the
// modal dialog of the window's group instead, if there is one.
void press_on_window(GtkWidget* window) {
  GdkEvent* event = gdk_event_new(GDK_BUTTON_PRESS);
  event->button.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window)));
  event->button.button = 1;
  event->button.x = 2;
  event->button.y = 2;
  event->button.time = GDK_CURRENT_TIME;
  gdk_event_set_device(
      event, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
  gtk_main_do_event(event);
  gdk_event_free(event);
}

// A save dialog holds its own window only: the selection window keeps taking clicks.
TEST_F(ServerWindowGuardsTest, SaveDialogIsModalToItsWindowOnly) {
  open("/downloads");
  GtkWidget* server_window = gtk_widget_get_toplevel(GTK_WIDGET(view()));
  open_selection_window("about:blank");
  GtkWidget* selection_window = GTK_WIDGET(test::toplevel_titled("Auswahl"));
  ASSERT_NE(selection_window, nullptr);
  ASSERT_NE(selection_window, server_window);
  std::map<GtkWidget*, int> presses;
  for (GtkWidget* window : {server_window, selection_window}) {
    g_signal_connect(window, "button-press-event",
                     G_CALLBACK(+[](GtkWidget* pressed, GdkEvent*, gpointer data) {
                       ++(*static_cast<std::map<GtkWidget*, int>*>(data))[pressed];
                       return FALSE;
                     }),
                     &presses);
  }
  label_ = server_window_label(kId);
  click_with_pointer(GTK_WIDGET(descendant_of_type(server_window, WEBKIT_TYPE_WEB_VIEW)));
  script_click("attachment");
  GtkFileChooser* dialog = wait_for_save_dialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(dialog)));

  press_on_window(selection_window);
  press_on_window(server_window);
  EXPECT_GT(presses[selection_window], 0);
  EXPECT_EQ(presses[server_window], 0) << "the dialog holds its own window";

  press_cancel(dialog);
  settle();
  press_on_window(server_window);
  EXPECT_GT(presses[server_window], 0);
  for (GtkWidget* window : {server_window, selection_window}) {
    g_signal_handlers_disconnect_by_data(window, &presses);
  }
}

// What the print dialogs showed: they run a loop of their own inside the page's print(), so
// they are looked at, and cancelled, from a timer of that loop.
struct PrintDialogs {
  GtkWindow* parent;
  int shown = 0;
  bool buttons_quiet = false;  // of the last one: the row with its print button
  guint timer = 0;

  explicit PrintDialogs(GtkWidget* window) : parent(GTK_WINDOW(window)) {
    timer = g_timeout_add(20, on_tick, this);
  }
  ~PrintDialogs() { g_source_remove(timer); }
  PrintDialogs(const PrintDialogs&) = delete;
  PrintDialogs& operator=(const PrintDialogs&) = delete;

  static gboolean on_tick(gpointer data) {
    auto* seen = static_cast<PrintDialogs*>(data);
    GtkWindow* dialog = visible_window([&](GtkWindow* w) {
      return GTK_IS_DIALOG(w) && gtk_window_get_transient_for(w) == seen->parent;
    });
    if (dialog != nullptr) {
      ++seen->shown;
      GtkWidget* print = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
      seen->buttons_quiet =
          print != nullptr && !gtk_widget_is_sensitive(gtk_widget_get_parent(print));
      gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
    }
    return G_SOURCE_CONTINUE;
  }
};

// The user closes the window while the print dialog a page raised holds it: both go.
TEST_F(ServerWindowGuardsTest, WindowClosesOverThePrintDialog) {
  open("/find");
  struct Closing {
    GtkWidget* window;
    bool requested = false;
  } closing{gtk_widget_get_toplevel(GTK_WIDGET(view()))};
  const guint timer = g_timeout_add(
      20,
      [](gpointer data) -> gboolean {
        auto* what = static_cast<Closing*>(data);
        if (what->requested || visible_window([&](GtkWindow* w) {
                                 return GTK_IS_DIALOG(w) &&
                                        gtk_window_get_transient_for(w) == GTK_WINDOW(what->window);
                               }) == nullptr) {
          return G_SOURCE_CONTINUE;
        }
        request_close(what->window);
        what->requested = true;
        return G_SOURCE_CONTINUE;
      },
      &closing);
  click_with_pointer(GTK_WIDGET(view()));
  run("print()");
  EXPECT_TRUE(pump_until([&] { return closing.requested && view() == nullptr; }));
  g_source_remove(timer);
  EXPECT_EQ(visible_window([](GtkWindow* w) { return GTK_IS_DIALOG(w); }), nullptr);
}

// The report's loop of print(): nothing without the user's press, one dialog on a press, with
// its print button quiet at first, and nothing again after its cancel until the next press.
// The program's own Ctrl+P always prints.
TEST_F(ServerWindowGuardsTest, PagePrintsOnlyOnTheUsersPress) {
  open("/find");
  PrintDialogs dialogs(gtk_widget_get_toplevel(GTK_WIDGET(view())));
  int step = 0;
  const auto page_prints = [&] {
    const std::string title = "gedruckt " + std::to_string(++step);
    run("print(); document.title = '" + title + "'");
    EXPECT_TRUE(pump_until([&] { return page_title() == title; })) << page_title();
  };

  page_prints();
  page_prints();
  EXPECT_EQ(dialogs.shown, 0);

  click_with_pointer(GTK_WIDGET(view()));
  page_prints();
  EXPECT_EQ(dialogs.shown, 1);
  EXPECT_TRUE(dialogs.buttons_quiet);
  page_prints();  // right after the cancel
  page_prints();
  EXPECT_EQ(dialogs.shown, 1);

  click_with_pointer(GTK_WIDGET(view()));
  page_prints();
  EXPECT_EQ(dialogs.shown, 2);

  press(GDK_KEY_p, GDK_CONTROL_MASK);
  EXPECT_TRUE(pump_until([&] { return dialogs.shown == 3; }));
  EXPECT_FALSE(dialogs.buttons_quiet) << "the user's own print is no page's";
  page_prints();
  EXPECT_EQ(dialogs.shown, 3) << "the user's print used no press for the page";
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
  GtkWidget* button = downloads_button();
  ASSERT_NE(button, nullptr);
  EXPECT_FALSE(gtk_widget_get_visible(button));
  GtkWidget* list = downloads_list();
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
  script_click("full");
  EXPECT_TRUE(pump_until([&] { return page_title() == "kein Vollbild"; })) << page_title();
  EXPECT_EQ(fullscreen_notice_shown(), std::nullopt);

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
  click_with_pointer(GTK_WIDGET(popup));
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
}  // namespace verdanta::window_rules

int main(int argc, char** argv) {
  verdanta::test::make_download_desktop();
  // The file chooser keeps its settings; without a session bus they stay in memory.
  setenv("GSETTINGS_BACKEND", "memory", 1);
  testing::InitGoogleTest(&argc, argv);
  const int failed = RUN_ALL_TESTS();
  verdanta::test::remove_download_desktop();
  return failed;
}
