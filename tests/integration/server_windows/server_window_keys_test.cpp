// The keys of a server window; they arrive at the window as GTK delivers them from the keyboard.
// The page sees most keys first, so what the window does with them happens a little later.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "server_window_fixture.hpp"

namespace verdanta::window_rules {
namespace {

constexpr auto kCtrl = GDK_CONTROL_MASK;
constexpr auto kCtrlShift = GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK);

// Gives a key's action that must not come (a closed window, a zoom) the time to show itself.
void settle() {
  test::pump_for(500ms);
}

class ServerWindowKeysTest : public ServerWindowFixture {
 protected:
  std::vector<test::RecordedRequest> requests_for(const std::string& target) const {
    std::vector<test::RecordedRequest> found;
    for (const auto& request : server_.requests()) {
      if (request.target == target) {
        found.push_back(request);
      }
    }
    return found;
  }

  int zoom_percent() {
    return static_cast<int>(std::lround(webkit_web_view_get_zoom_level(view()) * 100));
  }

  bool zoom_becomes(int percent) {
    return pump_until([&] { return zoom_percent() == percent; });
  }

  // The zoom the title bar shows, such as "110 %"; "" when it shows none.
  std::string zoom_shown() {
    for (const auto& text : test::visible_texts(gtk_window_get_titlebar(GTK_WINDOW(window())))) {
      if (text.ends_with("\u00A0%")) {
        return text;
      }
    }
    return "";
  }

  bool says(const std::string& text) {
    const auto texts = test::visible_texts(window());
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }
};

// Each reload key fetches the page again; only Ctrl+Shift+R asks past every cache on the way.
TEST_F(ServerWindowKeysTest, ReloadKeysFetchThePageAgain) {
  struct Case {
    const char* name;
    guint keyval;
    GdkModifierType modifiers;
    bool past_cache;
  };
  const std::vector<Case> cases = {
      {"F5", GDK_KEY_F5, GdkModifierType(0), false},
      {"Ctrl+R", GDK_KEY_r, kCtrl, false},
      {"Ctrl+Shift+R", GDK_KEY_R, kCtrlShift, true},
  };
  open("/find");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto before = requests_for("/find").size();
    press(c.keyval, c.modifiers);
    ASSERT_TRUE(pump_until([&] { return requests_for("/find").size() == before + 1; }));
    wait_for_address("/find");
    // The engine asks past the cache with "Pragma: no-cache".
    const auto requests = requests_for("/find");
    const auto* pragma = requests.back().header("Pragma");
    EXPECT_EQ(pragma != nullptr && *pragma == "no-cache", c.past_cache);
  }
}

TEST_F(ServerWindowKeysTest, AltLeftAndAltRightGoBackAndForward) {
  open("/");
  ASSERT_TRUE(shell_->evaluate_script(label(), "location.href = '/find'").ok());
  wait_for_address("/find");
  press(GDK_KEY_Left, GDK_MOD1_MASK);
  wait_for_address("/");
  press(GDK_KEY_Right, GDK_MOD1_MASK);
  wait_for_address("/find");
}

// The zoom steps up and down, goes back to normal, and the profile's next window starts at the
// zoom its last one had.
TEST_F(ServerWindowKeysTest, ZoomKeysStepAndTheProfileKeepsTheZoom) {
  struct Case {
    const char* name;
    guint keyval;
    GdkModifierType modifiers;
    int percent;
  };
  const std::vector<Case> cases = {
      {"Ctrl+plus", GDK_KEY_plus, kCtrl, 110},
      // The plus of a layout that has it above the equals sign.
      {"Ctrl+Shift+equal", GDK_KEY_plus, kCtrlShift, 125},
      {"Ctrl+equal", GDK_KEY_equal, kCtrl, 150},
      {"Ctrl+keypad plus", GDK_KEY_KP_Add, kCtrl, 175},
      {"Ctrl+minus", GDK_KEY_minus, kCtrl, 150},
      {"Ctrl+keypad minus", GDK_KEY_KP_Subtract, kCtrl, 125},
      {"Ctrl+0", GDK_KEY_0, kCtrl, 100},
      {"Ctrl+minus below normal", GDK_KEY_minus, kCtrl, 90},
  };
  open("/");
  EXPECT_EQ(zoom_percent(), 100);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    press(c.keyval, c.modifiers);
    EXPECT_TRUE(zoom_becomes(c.percent)) << zoom_percent();
    EXPECT_EQ(zoom_shown(), c.percent == 100 ? "" : std::to_string(c.percent) + "\u00A0%");
    EXPECT_EQ(text_of(data_folder_ / "zoom-level"), std::to_string(c.percent) + "\n");
  }
  press(GDK_KEY_plus, kCtrl);
  ASSERT_TRUE(zoom_becomes(100));
  press(GDK_KEY_plus, kCtrl);
  ASSERT_TRUE(zoom_becomes(110));

  shell_.reset();
  start_shell();
  open("/");
  EXPECT_EQ(zoom_percent(), 110);
  EXPECT_EQ(zoom_shown(), "110\u00A0%");
  // The page itself keeps the zoom when it goes elsewhere on its server.
  ASSERT_TRUE(shell_->evaluate_script(label(), "location.href = '/find'").ok());
  wait_for_address("/find");
  EXPECT_EQ(zoom_percent(), 110);

  // A click on the shown zoom brings the page back to its normal size.
  for (GtkWidget* shown :
       test::visible_descendants(gtk_window_get_titlebar(GTK_WINDOW(window())))) {
    const char* text = GTK_IS_BUTTON(shown) ? gtk_button_get_label(GTK_BUTTON(shown)) : nullptr;
    if (text != nullptr && std::string(text) == "110\u00A0%") {
      gtk_button_clicked(GTK_BUTTON(shown));
    }
  }
  EXPECT_EQ(zoom_percent(), 100);
  EXPECT_EQ(zoom_shown(), "");
  EXPECT_EQ(text_of(data_folder_ / "zoom-level"), "100\n");
}

TEST_F(ServerWindowKeysTest, DamagedZoomFileShowsThePageAtNormalSize) {
  const std::vector<std::string> damaged_texts = {"1.25\n", "9999", std::string(1 << 16, '1'), ""};
  for (const auto& damaged : damaged_texts) {
    SCOPED_TRACE(damaged.substr(0, 8));
    open("/");
    press(GDK_KEY_plus, kCtrl);
    ASSERT_TRUE(zoom_becomes(110));
    shell_.reset();
    std::ofstream(data_folder_ / "zoom-level", std::ios::binary | std::ios::trunc) << damaged;
    start_shell();
    open("/");
    EXPECT_EQ(zoom_percent(), 100);
    shell_.reset();
    start_shell();
  }
}

// Ctrl+F opens the find bar; typing counts the matches and tells where the bar stands, Enter and
// Shift+Enter step through them, Esc closes the bar and gives the keys back to the page.
TEST_F(ServerWindowKeysTest, FindBarCountsAndStepsThroughMatches) {
  open("/find");
  auto* bar = GTK_SEARCH_BAR(descendant_of_type(window(), GTK_TYPE_SEARCH_BAR));
  ASSERT_NE(bar, nullptr);
  EXPECT_FALSE(gtk_search_bar_get_search_mode(bar));
  // A closed bar takes no room, not even in the window's minimum width.
  EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(bar)));
  press(GDK_KEY_f, kCtrl);
  EXPECT_TRUE(pump_until([&] { return gtk_search_bar_get_search_mode(bar); }));
  GtkWidget* entry = descendant_of_type(GTK_WIDGET(bar), GTK_TYPE_SEARCH_ENTRY);
  ASSERT_NE(entry, nullptr);
  EXPECT_TRUE(gtk_widget_has_focus(entry));
  GtkWidget* status = descendant_of_type(GTK_WIDGET(bar), GTK_TYPE_LABEL);
  ASSERT_NE(status, nullptr);

  WebKitFindController* finder = webkit_web_view_get_find_controller(view());
  int found = 0;
  g_signal_connect_swapped(finder, "found-text", G_CALLBACK(+[](int* count) { ++*count; }), &found);
  const auto status_is = [&](const std::string& text) {
    return pump_until([&] { return gtk_label_get_text(GTK_LABEL(status)) == text; });
  };
  struct Case {
    std::string search;
    std::string status;
  };
  GtkStyleContext* entry_style = gtk_widget_get_style_context(entry);
  const std::vector<Case> cases = {
      {"apfel", "1 von 3"}, {"Birne", "1 von 1"}, {"Kiwi", "Keine Treffer"}, {"", ""},
      {"APFEL", "1 von 3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.search);
    gtk_entry_set_text(GTK_ENTRY(entry), c.search.c_str());
    EXPECT_TRUE(status_is(c.status)) << gtk_label_get_text(GTK_LABEL(status));
    // Nothing found shows in the entry too.
    EXPECT_EQ(gtk_style_context_has_class(entry_style, GTK_STYLE_CLASS_ERROR),
              c.status == "Keine Treffer");
  }

  // Enter and Shift+Enter step through the matches and round.
  struct Step {
    GdkModifierType modifiers;
    std::string status;
  };
  const std::vector<Step> steps = {
      {GdkModifierType(0), "2 von 3"},
      {GdkModifierType(0), "3 von 3"},
      {GdkModifierType(0), "1 von 3"},
      {GDK_SHIFT_MASK, "3 von 3"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.status);
    const int before = found;
    press(GDK_KEY_Return, step.modifiers);
    EXPECT_TRUE(pump_until([&] { return found > before; }));
    EXPECT_EQ(gtk_label_get_text(GTK_LABEL(status)), step.status);
  }

  press(GDK_KEY_Escape);
  EXPECT_TRUE(pump_until([&] { return !gtk_search_bar_get_search_mode(bar); }));
  EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(bar)));
  EXPECT_TRUE(gtk_widget_has_focus(GTK_WIDGET(view())));
  g_signal_handlers_disconnect_by_data(finder, &found);
}

// Ctrl+P shows the system's print dialog for the window.
TEST_F(ServerWindowKeysTest, CtrlPShowsThePrintDialog) {
  open("/find");
  struct Seen {
    GtkWindow* parent;
    std::string dialog;
  } seen{GTK_WINDOW(window()), ""};
  // The dialog runs a loop of its own inside the key press; it is answered from there.
  g_timeout_add(
      100,
      [](gpointer data) -> gboolean {
        auto* what = static_cast<Seen*>(data);
        GtkWindow* dialog = nullptr;
        GList* all = gtk_window_list_toplevels();
        for (GList* it = all; it != nullptr; it = it->next) {
          auto* candidate = GTK_WINDOW(it->data);
          if (GTK_IS_DIALOG(candidate) && gtk_widget_get_visible(GTK_WIDGET(candidate)) &&
              gtk_window_get_transient_for(candidate) == what->parent) {
            dialog = candidate;
          }
        }
        g_list_free(all);
        if (dialog == nullptr) {
          return G_SOURCE_CONTINUE;
        }
        what->dialog = G_OBJECT_TYPE_NAME(dialog);
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
        return G_SOURCE_REMOVE;
      },
      &seen);
  press(GDK_KEY_p, kCtrl);
  EXPECT_TRUE(pump_until([&] { return !seen.dialog.empty(); }));
  EXPECT_EQ(seen.dialog, "GtkPrintUnixDialog");
}

TEST_F(ServerWindowKeysTest, CtrlWClosesTheWindow) {
  open("/");
  press(GDK_KEY_w, kCtrl);
  EXPECT_TRUE(pump_until([&] { return window() == nullptr; }));
  EXPECT_FALSE(shell_->current_address(label()).has_value());
}

// Whether F11 or a video asked for it, the window manager tells the window when it fills the
// screen (the test's display has none, so the test tells it); the page is then alone there,
// without the menu bar, which comes back with the window.
TEST_F(ServerWindowKeysTest, FullScreenShowsThePageWithoutTheMenuBar) {
  open("/find");
  GtkWidget* menu_bar = descendant_of_type(window(), GTK_TYPE_MENU_BAR);
  ASSERT_NE(menu_bar, nullptr);
  ASSERT_TRUE(gtk_widget_get_visible(menu_bar));
  const auto window_manager_says = [&](GdkWindowState state) {
    GdkEvent* event = gdk_event_new(GDK_WINDOW_STATE);
    event->window_state.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window())));
    event->window_state.changed_mask = GDK_WINDOW_STATE_FULLSCREEN;
    event->window_state.new_window_state = state;
    gtk_widget_event(window(), event);
    gdk_event_free(event);
  };
  window_manager_says(GDK_WINDOW_STATE_FULLSCREEN);
  EXPECT_FALSE(gtk_widget_get_visible(menu_bar));
  window_manager_says(GdkWindowState(0));
  EXPECT_TRUE(gtk_widget_get_visible(menu_bar));
}

// The menu "Ansicht" offers the keys' actions, each with its key beside it, and runs them.
TEST_F(ServerWindowKeysTest, ViewMenuShowsTheKeysAndRunsTheirActions) {
  open("/find");
  GtkWidget* menu_bar = descendant_of_type(window(), GTK_TYPE_MENU_BAR);
  ASSERT_NE(menu_bar, nullptr);
  GtkWidget* view_menu = nullptr;
  GList* tops = gtk_container_get_children(GTK_CONTAINER(menu_bar));
  for (GList* it = tops; it != nullptr; it = it->next) {
    if (std::string(gtk_menu_item_get_label(GTK_MENU_ITEM(it->data))) == "Ansicht") {
      view_menu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(it->data));
    }
  }
  g_list_free(tops);
  ASSERT_NE(view_menu, nullptr);

  struct Entry {
    std::string label;
    guint key;
    GdkModifierType modifiers;
    GtkWidget* item = nullptr;
  };
  std::vector<Entry> expected = {
      {"Suchen …", GDK_KEY_f, kCtrl},      {"Drucken …", GDK_KEY_p, kCtrl},
      {"Vergrößern", GDK_KEY_plus, kCtrl}, {"Verkleinern", GDK_KEY_minus, kCtrl},
      {"Originalgröße", GDK_KEY_0, kCtrl},
  };
  GList* items = gtk_container_get_children(GTK_CONTAINER(view_menu));
  ASSERT_EQ(g_list_length(items), expected.size());
  size_t index = 0;
  for (GList* it = items; it != nullptr; it = it->next, ++index) {
    auto& entry = expected[index];
    SCOPED_TRACE(entry.label);
    entry.item = GTK_WIDGET(it->data);
    EXPECT_EQ(gtk_menu_item_get_label(GTK_MENU_ITEM(entry.item)), entry.label);
    guint key = 0;
    GdkModifierType modifiers{};
    gtk_accel_label_get_accel(GTK_ACCEL_LABEL(gtk_bin_get_child(GTK_BIN(entry.item))), &key,
                              &modifiers);
    EXPECT_EQ(key, entry.key);
    EXPECT_EQ(modifiers, entry.modifiers);
  }
  g_list_free(items);

  gtk_menu_item_activate(GTK_MENU_ITEM(expected[2].item));
  EXPECT_EQ(zoom_percent(), 110);
  gtk_menu_item_activate(GTK_MENU_ITEM(expected[3].item));
  EXPECT_EQ(zoom_percent(), 100);
  gtk_menu_item_activate(GTK_MENU_ITEM(expected[3].item));
  gtk_menu_item_activate(GTK_MENU_ITEM(expected[4].item));
  EXPECT_EQ(zoom_percent(), 100);
  EXPECT_EQ(text_of(data_folder_ / "zoom-level"), "100\n");
  gtk_menu_item_activate(GTK_MENU_ITEM(expected[0].item));
  auto* find_bar = GTK_SEARCH_BAR(descendant_of_type(window(), GTK_TYPE_SEARCH_BAR));
  EXPECT_TRUE(gtk_search_bar_get_search_mode(find_bar));
}

// A web app's own search, print and reload keys reach it, and the window leaves them to it; it
// cannot keep the window from closing.
TEST_F(ServerWindowKeysTest, PageThatTakesItsKeysKeepsThem) {
  open("/own-keys");
  auto* bar = GTK_SEARCH_BAR(descendant_of_type(window(), GTK_TYPE_SEARCH_BAR));
  ASSERT_NE(bar, nullptr);
  press(GDK_KEY_f, kCtrl);
  press(GDK_KEY_p, kCtrl);
  press(GDK_KEY_r, kCtrl);
  press(GDK_KEY_F5);
  EXPECT_TRUE(pump_until([&] { return page_title() == "f p r F5"; })) << page_title();
  settle();
  EXPECT_FALSE(gtk_search_bar_get_search_mode(bar));
  EXPECT_EQ(requests_for("/own-keys").size(), 1U);
  EXPECT_EQ(visible_window([](GtkWindow* shown) { return GTK_IS_DIALOG(shown); }), nullptr);

  press(GDK_KEY_w, kCtrl);
  EXPECT_TRUE(pump_until([&] { return window() == nullptr; }));
}

// A page whose script never returns still reloads: once the engine sees that its web process
// does not answer, a bar says so, and both the bar's button and F5 end the process and load the
// page anew.
TEST_F(ServerWindowKeysTest, HungPageIsReloaded) {
  const std::vector<std::string> ways = {"F5", "Neu laden"};
  open("/find");
  for (const auto& way : ways) {
    SCOPED_TRACE(way);
    EXPECT_FALSE(says("Die Seite reagiert nicht."));
    run("setTimeout(() => { for (;;) {} }, 0)");
    settle();
    // The engine notices a web process that does not answer when it waits for it, here for the
    // page's verdict on a key.
    press(GDK_KEY_a);
    ASSERT_TRUE(pump_until([&] { return says("Die Seite reagiert nicht."); }));
    if (way == "F5") {
      press(GDK_KEY_F5);
    } else {
      for (GtkWidget* shown : test::visible_descendants(window())) {
        const char* text = GTK_IS_BUTTON(shown) ? gtk_button_get_label(GTK_BUTTON(shown)) : nullptr;
        if (text != nullptr && text == way) {
          gtk_button_clicked(GTK_BUTTON(shown));
        }
      }
    }
    // The page comes back in a new web process, which answers.
    wait_for_address("/find");
    EXPECT_FALSE(says("Die Seite reagiert nicht."));
    run("document.title = 'wieder da'");
    EXPECT_TRUE(pump_until([&] { return page_title() == "wieder da"; }));
  }
}

// Keys without a meaning of their own, and the selection window's keys, stay with the page.
TEST_F(ServerWindowKeysTest, SelectionWindowKeepsItsKeysForThePage) {
  open_selection_window("about:blank");
  press(GDK_KEY_plus, kCtrl);
  press(GDK_KEY_w, kCtrl);
  settle();
  ASSERT_NE(window(), nullptr);
  EXPECT_EQ(zoom_percent(), 100);
  EXPECT_EQ(descendant_of_type(window(), GTK_TYPE_SEARCH_BAR), nullptr);
}

}  // namespace
}  // namespace verdanta::window_rules
