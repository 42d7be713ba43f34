// The whole client with a probe inside (bench/probe.hpp): the benchmark drives it the way a user
// would, through the selection page's own command bridge, and reads its UI thread's lateness.
#include <clocale>
#include <set>
#include <string_view>

#include "main/start_up.hpp"
#include "platform/private_folder.hpp"
#include "probe.hpp"

namespace {

using verdanta::bench::all_web_views;
using verdanta::bench::script_string;

constexpr std::string_view kSelectionPage = "verdanta://app/index.html";
constexpr std::string_view kSelectorMenuItem = "Serverauswahl öffnen";

// The selection window's view, if the window is open.
WebKitWebView* selection_view() {
  for (auto* view : all_web_views()) {
    const char* address = webkit_web_view_get_uri(view);
    if (address != nullptr && std::string_view(address) == kSelectionPage) {
      return view;
    }
  }
  return nullptr;
}

// Asks the selection page to call a command, as its own script does.
void call_from_page(const std::string& call) {
  const std::string script = "window.verdantaBridge.invoke(" + call + ").catch(() => {});";
  webkit_web_view_evaluate_javascript(selection_view(), script.c_str(), -1, nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
}

GtkMenuItem* find_menu_item(GtkWidget* widget, std::string_view label) {
  if (GTK_IS_MENU_ITEM(widget)) {
    const char* text = gtk_menu_item_get_label(GTK_MENU_ITEM(widget));
    if (text != nullptr && std::string_view(text) == label) {
      return GTK_MENU_ITEM(widget);
    }
    if (GtkWidget* submenu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(widget))) {
      return find_menu_item(submenu, label);
    }
  }
  GtkMenuItem* found = nullptr;
  if (GTK_IS_CONTAINER(widget)) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList* child = children; child != nullptr && found == nullptr; child = child->next) {
      found = find_menu_item(GTK_WIDGET(child->data), label);
    }
    g_list_free(children);
  }
  return found;
}

// Opening a profile closes the selection window; a user brings it back from a server window's
// menu. Calls `ready` once its page has loaded.
void with_selection_page(std::function<void()> ready) {
  if (selection_view() == nullptr) {
    GList* windows = gtk_window_list_toplevels();
    for (GList* window = windows; window != nullptr; window = window->next) {
      if (auto* item = find_menu_item(GTK_WIDGET(window->data), kSelectorMenuItem)) {
        gtk_menu_item_activate(item);
        break;
      }
    }
    g_list_free(windows);
  }
  verdanta::bench::poll_until([ready = std::move(ready)] {
    WebKitWebView* view = selection_view();
    if (view == nullptr) {
      return false;
    }
    verdanta::bench::when_loaded(view, [ready](bool) { ready(); });
    return true;
  });
}

// Times one `state` call as the page sees it: the bridge, the command on the runtime and the
// reply's way back.
void time_state(std::function<void(double)> timed) {
  with_selection_page([timed = std::move(timed)] {
    static constexpr char kScript[] =
        "const started = performance.now();"
        "await window.verdantaBridge.invoke('state', {});"
        "return performance.now() - started;";
    webkit_web_view_call_async_javascript_function(
        selection_view(), kScript, -1, nullptr, nullptr, nullptr, nullptr,
        [](GObject* view, GAsyncResult* result, gpointer data) {
          auto* done = static_cast<std::function<void(double)>*>(data);
          JSCValue* value = webkit_web_view_call_async_javascript_function_finish(
              WEBKIT_WEB_VIEW(view), result, nullptr);
          (*done)(value != nullptr ? jsc_value_to_double(value) : -1.0);
          g_clear_object(&value);
          delete done;
        },
        new std::function<void(double)>(timed));
  });
}

void open_from_page(const std::string& id,
                    std::function<void(WebKitWebView*, std::string error)> opened);

// Opens the profile from the selection page and waits for a web view that was not there before.
void open_profile(const std::string& id,
                  std::function<void(WebKitWebView*, std::string error)> opened) {
  with_selection_page([id, opened = std::move(opened)] { open_from_page(id, opened); });
}

void open_from_page(const std::string& id,
                    std::function<void(WebKitWebView*, std::string error)> opened) {
  std::set<WebKitWebView*> before;
  for (auto* view : all_web_views()) {
    before.insert(view);
  }
  call_from_page("'open_profile', {id: " + script_string(id) + "}");
  verdanta::bench::poll_until([before, opened = std::move(opened), polls = 0]() mutable {
    for (auto* view : all_web_views()) {
      if (!before.contains(view) && view != selection_view()) {
        opened(view, "");
        return true;
      }
    }
    if (++polls > 1500) {
      opened(nullptr, "no window within 30 s");
      return true;
    }
    return false;
  });
}

}  // namespace

int main() {
  verdanta::platform::keep_new_files_private();
  std::setlocale(LC_ALL, "");
  verdanta::bench::start_probe({
      .open = open_profile,
      .checks =
          [](int count, const std::string& address, std::function<void()> started) {
            with_selection_page([count, address, started] {
              for (int i = 0; i < count; ++i) {
                call_from_page("'check_server', {address: " + script_string(address) + "}");
              }
              started();
            });
          },
      .time_state = time_state,
  });
  return verdanta::run_client(verdanta::CommandLine{}, {});
}
