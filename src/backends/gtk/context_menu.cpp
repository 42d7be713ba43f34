/*
 * Rebuilds the menu WebKit proposes each time one is about to open: the signal handler empties it,
 * puts back the items the table allows under German labels, and suppresses it when nothing is
 * left. Whether the view is in a server window comes in through the signal's user data; it decides
 * if link entries are put on top and if items that do not edit text may stay. Separators are
 * tidied last, because filtering can strand them anywhere.
 */
#include "backends/gtk/context_menu.hpp"

#include <string>
#include <string_view>

namespace verdanta::shell::gtk {

namespace {

struct Kept {
  WebKitContextMenuAction action;
  const char* label;  // nullptr keeps the engine's own (a spelling guess is its word)
  // The selection window keeps only rows with this flag set; a server window keeps rows with
  // either value.
  bool edits_text;
};

// Every item that stays, with its German label; whatever is not listed goes.
constexpr Kept kKept[] = {
    {WEBKIT_CONTEXT_MENU_ACTION_GO_BACK, "Zurück", false},
    {WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD, "Vor", false},
    {WEBKIT_CONTEXT_MENU_ACTION_STOP, "Anhalten", false},
    {WEBKIT_CONTEXT_MENU_ACTION_RELOAD, "Neu laden", false},
    {WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK, "Link öffnen", false},
    {WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK, "Link speichern unter …", false},
    {WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK, "Bild speichern unter …", false},
    {WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_TO_CLIPBOARD, "Bild kopieren", false},
    {WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_URL_TO_CLIPBOARD, "Bildadresse kopieren", false},
    {WEBKIT_CONTEXT_MENU_ACTION_COPY_VIDEO_LINK_TO_CLIPBOARD, "Videoadresse kopieren", false},
    {WEBKIT_CONTEXT_MENU_ACTION_COPY_AUDIO_LINK_TO_CLIPBOARD, "Audioadresse kopieren", false},
    {WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_VIDEO_TO_DISK, "Video speichern unter …", false},
    {WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_AUDIO_TO_DISK, "Audio speichern unter …", false},
    {WEBKIT_CONTEXT_MENU_ACTION_MEDIA_PLAY, "Abspielen", false},
    {WEBKIT_CONTEXT_MENU_ACTION_MEDIA_PAUSE, "Pause", false},
    {WEBKIT_CONTEXT_MENU_ACTION_MEDIA_MUTE, "Stumm", false},
    {WEBKIT_CONTEXT_MENU_ACTION_TOGGLE_MEDIA_CONTROLS, "Steuerelemente zeigen", false},
    {WEBKIT_CONTEXT_MENU_ACTION_TOGGLE_MEDIA_LOOP, "Endlos abspielen", false},
    {WEBKIT_CONTEXT_MENU_ACTION_ENTER_VIDEO_FULLSCREEN, "Vollbild", false},
    {WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS, nullptr, true},
    {WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND, "Keine Vorschläge", true},
    {WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING, "Ignorieren", true},
    {WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING, "Zum Wörterbuch hinzufügen", true},
    {WEBKIT_CONTEXT_MENU_ACTION_CUT, "Ausschneiden", true},
    {WEBKIT_CONTEXT_MENU_ACTION_COPY, "Kopieren", true},
    {WEBKIT_CONTEXT_MENU_ACTION_PASTE, "Einfügen", true},
    {WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT, "Als reinen Text einfügen", true},
    {WEBKIT_CONTEXT_MENU_ACTION_DELETE, "Löschen", true},
    {WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL, "Alles auswählen", true},
    {WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI, "Emoji einfügen", true},
};

// The engine's own copy-link item has no row in the table and is dropped, so this label appears
// only on the entry `on_context_menu` adds for web links.
constexpr auto kCopyLinkLabel = "Link-Adresse kopieren";

// Returns a pointer into the constant table, valid for good, or nullptr for an action without a
// row, which the caller takes as "drop this item".
const Kept* kept(WebKitContextMenuAction action) {
  for (const auto& item : kKept) {
    if (item.action == action) {
      return &item;
    }
  }
  return nullptr;
}

// A null address counts as empty and so as no web link; a mailto: or file: link gets no browser
// entry either.
bool is_web_link(const char* uri) {
  const std::string_view address = uri != nullptr ? uri : "";
  return address.starts_with("https://") || address.starts_with("http://");
}

void open_in_browser(GSimpleAction*, GVariant*, gpointer uri) {
  // A link the desktop cannot open stays where it is.
  g_app_info_launch_default_for_uri(static_cast<const char*>(uri), nullptr, nullptr);
}

// The item outlives the hit test that supplied `uri`, so the handler gets a copy of its own, which
// GLib frees when the handler is disconnected or the action goes.
WebKitContextMenuItem* open_in_browser_item(const char* uri) {
  GSimpleAction* action = g_simple_action_new("verdanta-open-in-browser", nullptr);
  g_signal_connect_data(
      action, "activate", G_CALLBACK(open_in_browser), g_strdup(uri),
      [](gpointer data, GClosure*) { g_free(data); }, GConnectFlags(0));
  WebKitContextMenuItem* item = webkit_context_menu_item_new_from_gaction(
      G_ACTION(action), "Link im Browser öffnen", nullptr);
  // The item holds its own reference to the action, so the action now lives as long as the item
  // does.
  g_object_unref(action);
  return item;
}

// An item made anew from a stock action starts unticked; a check item such as "show controls"
// takes over the tick the engine gave the item it replaces.
WebKitContextMenuItem* relabelled(WebKitContextMenuItem* engine_item, const Kept& keep) {
  WebKitContextMenuItem* item =
      webkit_context_menu_item_new_from_stock_action_with_label(keep.action, keep.label);
  GAction* engine_action = webkit_context_menu_item_get_gaction(engine_item);
  GVariant* state = engine_action != nullptr ? g_action_get_state(engine_action) : nullptr;
  // Plain items such as "Kopieren" have an action without state: there is no tick to carry over.
  if (state == nullptr) {
    return item;
  }
  GAction* action = webkit_context_menu_item_get_gaction(item);
  // Only a boolean state is a tick, and only a GSimpleAction can have its state set directly;
  // anything else leaves the new item as it was made.
  if (G_IS_SIMPLE_ACTION(action) && g_variant_is_of_type(state, G_VARIANT_TYPE_BOOLEAN)) {
    g_simple_action_set_state(G_SIMPLE_ACTION(action), state);
  }
  g_variant_unref(state);
  return item;
}

// No separator at either end or next to another.
void tidy_separators(WebKitContextMenu* menu) {
  // Starts as if a separator came before the first item, so a leading one is removed like a double
  // one: from separator, Cut, separator, separator, Copy, the first and the third separator go.
  bool previous_separator = true;
  for (guint i = 0; i < webkit_context_menu_get_n_items(menu);) {
    WebKitContextMenuItem* item = webkit_context_menu_get_item_at_position(menu, i);
    const bool separator = webkit_context_menu_item_is_separator(item);
    if (separator && previous_separator) {
      webkit_context_menu_remove(menu, item);
      // `i` stays put, since the removal has moved the next item into this position; advancing
      // would skip it.
      continue;
    }
    previous_separator = separator;
    ++i;
  }
  // The loop has left no two separators side by side, so at most one can stand at the end and a
  // single removal is enough.
  const guint count = webkit_context_menu_get_n_items(menu);
  if (count > 0) {
    WebKitContextMenuItem* last = webkit_context_menu_get_item_at_position(menu, count - 1);
    if (webkit_context_menu_item_is_separator(last)) {
      webkit_context_menu_remove(menu, last);
    }
  }
}

gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*,
                         WebKitHitTestResult* hit, gpointer server_window) {
  const bool server = GPOINTER_TO_INT(server_window) != 0;
  // The list belongs to the menu, and emptying the menu drops its references; the copy holds one
  // on each item so that they can still be read below.
  GList* items = g_list_copy_deep(
      webkit_context_menu_get_items(menu),
      [](gconstpointer item, gpointer) { return g_object_ref(const_cast<gpointer>(item)); },
      nullptr);
  webkit_context_menu_remove_all(menu);
  const char* link = webkit_hit_test_result_context_is_link(hit)
                         ? webkit_hit_test_result_get_link_uri(hit)
                         : nullptr;
  if (server && is_web_link(link)) {
    webkit_context_menu_append(menu, open_in_browser_item(link));
    webkit_context_menu_append(
        menu, webkit_context_menu_item_new_from_stock_action_with_label(
                  WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD, kCopyLinkLabel));
    // Sets the link entries apart from the engine's items; if none of those stay,
    // `tidy_separators` takes it away again.
    webkit_context_menu_append(menu, webkit_context_menu_item_new_separator());
  }
  for (GList* it = items; it != nullptr; it = it->next) {
    auto* item = WEBKIT_CONTEXT_MENU_ITEM(it->data);
    if (webkit_context_menu_item_is_separator(item)) {
      webkit_context_menu_append(menu, webkit_context_menu_item_new_separator());
      continue;
    }
    const Kept* keep = kept(webkit_context_menu_item_get_stock_action(item));
    // "Neu laden", for example, has a row but does not edit text: it stays in a server window and
    // goes in the selection window.
    if (keep == nullptr || (!server && !keep->edits_text)) {
      continue;
    }
    // Without a label there is nothing to give `relabelled`, so the engine's item goes back in
    // with its own text.
    if (keep->label == nullptr) {
      webkit_context_menu_append(menu, WEBKIT_CONTEXT_MENU_ITEM(g_object_ref(item)));
    } else {
      webkit_context_menu_append(menu, relabelled(item, *keep));
    }
  }
  g_list_free_full(items, g_object_unref);
  tidy_separators(menu);
  // An empty menu is no menu.
  return webkit_context_menu_get_n_items(menu) == 0;
}

}  // namespace

// The flag is packed into the pointer itself, so there is nothing to free, and it stays fixed for
// this connection.
void attach_context_menu(WebKitWebView* view, bool server_window) {
  g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu),
                   GINT_TO_POINTER(server_window ? 1 : 0));
}

}  // namespace verdanta::shell::gtk
