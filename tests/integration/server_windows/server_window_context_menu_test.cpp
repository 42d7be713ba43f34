// The context menu of a server window and of the selection window, opened with a real right
// click on the page.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "server_window_fixture.hpp"

namespace verdanta::window_rules {
namespace {

struct Item {
  WebKitContextMenuAction action;
  std::string label;
  bool ticked = false;  // a check item that shows its tick
  bool operator==(const Item&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const Item& item) {
    return out << item.action << " " << item.label << (item.ticked ? " ✓" : "");
  }
};

// A check item's tick is the state of its action.
bool ticked(WebKitContextMenuItem* item) {
  GAction* action = webkit_context_menu_item_get_gaction(item);
  GVariant* state = action != nullptr ? g_action_get_state(action) : nullptr;
  if (state == nullptr) {
    return false;
  }
  const bool on =
      g_variant_is_of_type(state, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(state);
  g_variant_unref(state);
  return on;
}

// The items of the menu as it would be shown; the menu itself stays closed.
std::vector<Item> menu_items(WebKitContextMenu* menu) {
  std::vector<Item> items;
  for (GList* it = webkit_context_menu_get_items(menu); it != nullptr; it = it->next) {
    auto* item = WEBKIT_CONTEXT_MENU_ITEM(it->data);
    if (webkit_context_menu_item_is_separator(item)) {
      items.push_back({WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION, "—"});
      continue;
    }
    // The label is only to be had from the item's GtkAction.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    const char* label = gtk_action_get_label(webkit_context_menu_item_get_action(item));
#pragma GCC diagnostic pop
    items.push_back({webkit_context_menu_item_get_stock_action(item), label != nullptr ? label : "",
                     ticked(item)});
  }
  return items;
}

class ServerWindowContextMenuTest : public ServerWindowFixture {
 protected:
  // Right-clicks the element with this id and returns the menu the user would see; with
  // `expect_menu` false, makes sure that none comes.
  std::vector<Item> right_click(const std::string& id, bool expect_menu = true) {
    // Each call in a scope of its own: the page's global scope keeps every declaration.
    run("{ const box = document.getElementById('" + id +
        "').getBoundingClientRect(); document.title = '" + id +
        " ' + Math.round(box.x + 3) + ' ' + Math.round(box.y + 3); }");
    EXPECT_TRUE(pump_until([&] { return page_title().starts_with(id + " "); }));
    std::istringstream place(page_title().substr(id.size() + 1));
    double x = 0;
    double y = 0;
    place >> x >> y;
    std::vector<Item> seen;
    bool shown = false;
    struct Seen {
      std::vector<Item>* items;
      bool* shown;
    } record{&seen, &shown};
    const gulong handler =
        g_signal_connect(view(), "context-menu",
                         G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu* menu, GdkEvent*,
                                        WebKitHitTestResult*, gpointer data) -> gboolean {
                           auto* out = static_cast<Seen*>(data);
                           *out->items = menu_items(menu);
                           *out->shown = true;
                           return TRUE;
                         }),
                         &record);
    GdkEvent* event = gdk_event_new(GDK_BUTTON_PRESS);
    event->button.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(GTK_WIDGET(view()))));
    event->button.button = GDK_BUTTON_SECONDARY;
    event->button.x = x;
    event->button.y = y;
    event->button.time = GDK_CURRENT_TIME;
    gdk_event_set_device(
        event, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
    gtk_widget_event(GTK_WIDGET(view()), event);
    gdk_event_free(event);
    if (expect_menu) {
      EXPECT_TRUE(pump_until([&] { return shown; })) << "no menu for #" << id;
    } else {
      EXPECT_FALSE(pump_until([&] { return shown; }, 1s)) << "a menu for #" << id;
    }
    g_signal_handler_disconnect(view(), handler);
    return seen;
  }

  static bool has(const std::vector<Item>& items, WebKitContextMenuAction action) {
    for (const auto& item : items) {
      if (item.action == action) {
        return true;
      }
    }
    return false;
  }
};

// A web link gets the two link items first; nothing opens a new window or the inspector, and
// every label is German.
TEST_F(ServerWindowContextMenuTest, LinksOfTheServerWindowOpenInTheBrowser) {
  open("/links");
  for (const std::string id : {"same", "foreign"}) {
    SCOPED_TRACE(id);
    const auto items = right_click(id);
    ASSERT_GE(items.size(), 3u);
    EXPECT_EQ(items[0], (Item{WEBKIT_CONTEXT_MENU_ACTION_CUSTOM, "Link im Browser öffnen"}));
    EXPECT_EQ(items[1],
              (Item{WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD, "Link-Adresse kopieren"}));
    EXPECT_FALSE(has(items, WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW));
    EXPECT_FALSE(has(items, WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT));
    EXPECT_TRUE(has(items, WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK));
    // WebKit's own items below, each in German.
    EXPECT_EQ(items,
              (std::vector<Item>{
                  {WEBKIT_CONTEXT_MENU_ACTION_CUSTOM, "Link im Browser öffnen"},
                  {WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD, "Link-Adresse kopieren"},
                  {WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION, "—"},
                  {WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK, "Link öffnen"},
                  {WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK, "Link speichern unter …"},
              }));
  }
  // A mail link is no web link: it is not offered to the browser.
  const auto mail = right_click("mail");
  EXPECT_FALSE(has(mail, WEBKIT_CONTEXT_MENU_ACTION_CUSTOM));
}

TEST_F(ServerWindowContextMenuTest, PageOfTheServerWindowKeepsItsNavigation) {
  open("/find");
  EXPECT_EQ(right_click("text"), (std::vector<Item>{
                                     {WEBKIT_CONTEXT_MENU_ACTION_GO_BACK, "Zurück"},
                                     {WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD, "Vor"},
                                     {WEBKIT_CONTEXT_MENU_ACTION_STOP, "Anhalten"},
                                     {WEBKIT_CONTEXT_MENU_ACTION_RELOAD, "Neu laden"},
                                 }));
}

// The players' check items show what the page set: controls, and looping.
TEST_F(ServerWindowContextMenuTest, PlayerCheckItemsShowThePlayersState) {
  struct Case {
    std::string id;
    bool controls;
    bool loop;
  };
  open("/players");
  for (const auto& c :
       {Case{"bare", false, false}, Case{"looping", false, true}, Case{"both", true, true}}) {
    SCOPED_TRACE(c.id);
    const auto items = right_click(c.id);
    EXPECT_NE(std::find(items.begin(), items.end(),
                        Item{WEBKIT_CONTEXT_MENU_ACTION_TOGGLE_MEDIA_CONTROLS,
                             "Steuerelemente zeigen", c.controls}),
              items.end())
        << ::testing::PrintToString(items);
    EXPECT_NE(
        std::find(items.begin(), items.end(),
                  Item{WEBKIT_CONTEXT_MENU_ACTION_TOGGLE_MEDIA_LOOP, "Endlos abspielen", c.loop}),
        items.end())
        << ::testing::PrintToString(items);
  }
}

// A misspelt word in a text field offers the dictionary's guesses, in German and in English.
TEST_F(ServerWindowContextMenuTest, MisspeltWordsOfferGuesses) {
  open("/find");
  const auto languages =
      webkit_web_context_get_spell_checking_languages(webkit_web_view_get_context(view()));
  std::vector<std::string> checked;
  for (auto* language = languages; language != nullptr && *language != nullptr; ++language) {
    checked.emplace_back(*language);
  }
  // The user's own languages come first, whatever the machine's locale.
  for (const std::string language : {"de_DE", "en_US"}) {
    EXPECT_NE(std::find(checked.begin(), checked.end(), language), checked.end()) << language;
  }
  struct Case {
    std::string word;
    std::string guess;
  };
  for (const Case& c : {Case{"houuse", "house"}, Case{"Fahrrrad", "Fahrrad"}}) {
    SCOPED_TRACE(c.word);
    // A fresh page for each word: a word once clicked keeps the engine's selection.
    webkit_web_view_reload(view());
    wait_for_address("/find");
    run("{ const field = document.createElement('textarea'); field.id = 'field-" + c.word +
        "'; document.body.prepend(field); field.focus(); document.execCommand('insertText', "
        "false, '" +
        c.word + " '); }");
    std::vector<std::string> guesses;
    EXPECT_TRUE(pump_until([&] {
      guesses.clear();
      for (const auto& item : right_click("field-" + c.word)) {
        if (item.action == WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS) {
          guesses.push_back(item.label);
        }
      }
      return std::find(guesses.begin(), guesses.end(), c.guess) != guesses.end();
    })) << ::testing::PrintToString(guesses);
  }
}

// The selection window edits text and nothing else.
TEST_F(ServerWindowContextMenuTest, SelectionWindowKeepsOnlyTheEditingItems) {
  open_selection_window(origin_ + "/links");
  run("{ const field = document.createElement('input'); field.id = 'field';"
      "field.value = 'Büro'; document.body.prepend(field); field.select(); }");
  EXPECT_EQ(right_click("field"), (std::vector<Item>{
                                      {WEBKIT_CONTEXT_MENU_ACTION_CUT, "Ausschneiden"},
                                      {WEBKIT_CONTEXT_MENU_ACTION_COPY, "Kopieren"},
                                      {WEBKIT_CONTEXT_MENU_ACTION_PASTE, "Einfügen"},
                                      {WEBKIT_CONTEXT_MENU_ACTION_DELETE, "Löschen"},
                                      {WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION, "—"},
                                      {WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL, "Alles auswählen"},
                                      {WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI, "Emoji einfügen"},
                                  }));
  // A link has nothing to edit: no menu at all.
  right_click("same", false);
}

}  // namespace
}  // namespace verdanta::window_rules
