/*
 * Carries out the shell's window operations with GTK and WebKitGTK on one main loop. Callers name
 * a window by its label; a map leads to the WebWindow, and an unknown label either fails with a
 * text or is passed over, depending on the operation. Blocking work leaves the UI thread through
 * spawn(), and work for the UI thread enters through dispatch. The loop ends when the last window
 * goes or when set-up fails, and stop_runtime() then winds down in a fixed order. The token of the
 * latest hand-over waits in the shared parts until one window is shown with it.
 */
#include "backends/gtk/gtk_shell.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <iostream>
#include <map>
#include <utility>

#include "backends/gtk/asset_scheme.hpp"
#include "backends/gtk/command_bridge.hpp"
#include "backends/gtk/desktop_notices.hpp"
#include "backends/gtk/download_leftovers.hpp"
#include "backends/gtk/hand_over_watch.hpp"
#include "backends/gtk/launcher_entry.hpp"
#include "backends/gtk/negotiate_scope.hpp"
#include "backends/gtk/reconnect_signals.hpp"
#include "backends/gtk/ui_thread.hpp"
#include "backends/gtk/web_window.hpp"
#include "backends/gtk/window_close.hpp"
#include "platform/window_state.hpp"
#include "window_rules/view_sentences.hpp"

namespace verdanta::shell::gtk {

struct GtkShellParts {
  // options must stay the first member: the others are built from it, because `given` has been
  // moved from by then.
  explicit GtkShellParts(GtkShellOptions given)
      : options(std::move(given)),
        assets(options.find_asset, options.content_security_policy),
        window_state(options.window_state_file),
        launcher(options.application_id) {}

  GtkShellOptions options;
  UiThread ui_thread;
  AssetScheme assets;
  platform::WindowStateFile window_state;
  // Before the windows: each tells them until it goes.
  LauncherEntry launcher;
  ReconnectSignals reconnect_signals;
  // The shell does not delete these windows: an entry leaves the map through on_destroyed when its
  // window is destroyed. std::less<> lets a string_view be looked up without building a string.
  std::map<std::string, WebWindow*, std::less<>> windows;
  // Null once stop_runtime() has taken it, which is how spawn() knows that no task may start any
  // more.
  GThreadPool* runtime = nullptr;
  GMainLoop* loop = nullptr;
  std::unique_ptr<HandOverWatch> hand_overs;
  // From the latest hand-over; lets the next window shown take the focus from the desktop.
  std::optional<std::string> activation_token;
  BridgeHandler bridge_handler;
};

namespace {

// The pool hands over the heap-allocated function that spawn() made; it is owned here and freed
// after its one run.
void run_task(gpointer task, gpointer) {
  auto* work = static_cast<std::function<void()>*>(task);
  (*work)();
  delete work;
}

WebWindow* find_window(GtkShellParts& parts, std::string_view label) {
  auto it = parts.windows.find(label);
  return it == parts.windows.end() ? nullptr : it->second;
}

std::string missing_window(std::string_view label) {
  return window_rules::no_window_text(label);
}

// Also reached while the destructor destroys the windows after the loop has ended; quitting a loop
// that is not running changes nothing.
void quit_when_no_window_is_left(GtkShellParts& parts) {
  if (parts.windows.empty() && parts.loop != nullptr) {
    g_main_loop_quit(parts.loop);
  }
}

// Once the loop has ended: no later start is listened for, what was handed to the UI thread runs
// or is dropped, and the commands still running finish before the pool goes. A command that
// waits for the UI thread now gets the shell's "ending" answer instead of waiting for ever.
void stop_runtime(GtkShellParts& parts) {
  // Both run() and the destructor come here; the second call finds no pool and returns.
  if (parts.runtime == nullptr) {
    return;
  }
  parts.hand_overs.reset();
  parts.ui_thread.close();
  // FALSE lets queued tasks still run and TRUE waits for them all. The exchange clears the member
  // before the wait begins, so a command that calls spawn() meanwhile starts nothing.
  g_thread_pool_free(std::exchange(parts.runtime, nullptr), FALSE, TRUE);
  // The answers of the last commands, to pages that may still be there.
  while (g_main_context_iteration(g_main_context_default(), FALSE)) {
  }
}

// The product icon of the asset origin is every window's icon.
void use_embedded_icon(const GtkShellOptions& options) {
  // An empty std::function would throw when called, so a shell without assets simply keeps the
  // desktop's default icon.
  auto icon = options.find_asset ? options.find_asset("/icon.png") : std::nullopt;
  if (!icon) {
    return;
  }
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  // The loader has a complete picture only after close, so the pixbuf is fetched last. GTK takes
  // its own reference to it, which lets the loader go right after.
  if (gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(icon->bytes.data()),
                              icon->bytes.size(), nullptr) &&
      gdk_pixbuf_loader_close(loader, nullptr)) {
    gtk_window_set_default_icon(gdk_pixbuf_loader_get_pixbuf(loader));
  }
  g_object_unref(loader);
}

}  // namespace

Result<std::unique_ptr<GtkShell>> GtkShell::create(GtkShellOptions options) {
  // GTK picks up the program's name while it initialises, so the name has to be set before
  // gtk_init_check().
  if (!options.application_id.empty()) {
    g_set_prgname(options.application_id.c_str());
    prepare_desktop_notices(options.application_id);
  }
  if (!gtk_init_check(nullptr, nullptr)) {
    return fail("Es gibt keine Anzeige, auf der sich ein Fenster öffnen ließe.");
  }
  // After the display check, so that a start that fails for want of a display deletes nothing.
  if (options.remove_download_leftovers) {
    remove_download_leftovers();
  }
  close_windows_over_their_dialogs();
  // The constructor is private, which rules out std::make_unique here.
  return std::unique_ptr<GtkShell>(new GtkShell(std::move(options)));
}

GtkShell::GtkShell(GtkShellOptions options)
    : parts_(std::make_unique<GtkShellParts>(std::move(options))) {
  // Commands block on the network for up to ten seconds each. No command may wait behind
  // others' waits (eight hanging checks held a snapshot back for 20 s), so the pool has no
  // limit; idle threads are reused, and each wait ends after ten seconds.
  parts_->runtime = g_thread_pool_new(run_task, nullptr, -1, FALSE, nullptr);
  parts_->loop = g_main_loop_new(nullptr, FALSE);
  use_embedded_icon(parts_->options);
}

GtkShell::~GtkShell() {
  // Each destroy must erase the window's own entry through on_destroyed, otherwise begin() would
  // return the same window for ever. The windows go first because that callback still uses the
  // launcher, the map and the loop.
  while (!parts_->windows.empty()) {
    gtk_widget_destroy(parts_->windows.begin()->second->window());
  }
  end_desktop_notices();
  stop_runtime(*parts_);
  g_main_loop_unref(parts_->loop);
}

Result<void> GtkShell::run(std::function<Result<void>()> set_up) {
  Result<void> outcome;
  // The task refers to `outcome` and `set_up` by reference. Both live until run() returns, and
  // stop_runtime() has closed the UI thread's queue by then. A failed set-up ends the loop, and
  // its error becomes the result of run().
  parts_->ui_thread.dispatch([&] {
    outcome = set_up();
    if (!outcome.ok()) {
      g_main_loop_quit(parts_->loop);
    }
  });
  g_main_loop_run(parts_->loop);
  stop_runtime(*parts_);
  return outcome;
}

void GtkShell::set_bridge_handler(BridgeHandler handler) {
  parts_->bridge_handler = std::move(handler);
}

void GtkShell::receive_hand_overs(
    std::function<void(std::optional<std::string> open_address)> on_hand_over) {
  if (parts_->options.hand_over_socket >= 0) {
    watch_hand_over(parts_->options.hand_over_socket, std::move(on_hand_over));
  }
}

void GtkShell::limit_negotiate_to(std::vector<std::string> origins) {
  // The qualifier picks the free function; without it the name would find this member.
  gtk::limit_negotiate_to(origins);
}

void GtkShell::watch_hand_over(
    int listening_socket,
    std::function<void(std::optional<std::string> open_address)> on_hand_over) {
  parts_->hand_overs = std::make_unique<HandOverWatch>(
      listening_socket,
      [parts = parts_.get(), on_hand_over = std::move(on_hand_over)](platform::HandOver hand_over) {
        // Stored before the handler runs, so that a window the handler shows or creates can use
        // it. A hand-over without a token also clears an older unused one. The raw pointer to the
        // parts holds because they own the watch.
        parts->activation_token = std::move(hand_over.activation_token);
        on_hand_over(std::move(hand_over.open_address));
      });
}

bool GtkShell::on_ui_thread_impl() const {
  return parts_->ui_thread.is_current();
}

void GtkShell::dispatch_impl(std::function<void()> task) {
  parts_->ui_thread.dispatch(std::move(task));
}

WindowLabels GtkShell::open_windows_impl() {
  WindowLabels labels;
  for (const auto& [label, window] : parts_->windows) {
    labels.insert(label);
  }
  return labels;
}

// Labels are unique: a second window under a label in use is refused before anything is built.
Result<void> GtkShell::create_window_impl(const WindowSettings& settings) {
  if (find_window(*parts_, settings.label) != nullptr) {
    return fail(window_rules::window_exists_text(settings.label));
  }
  WindowEnvironment environment{
      .shell = *this,
      .assets = parts_->assets,
      .window_state = parts_->window_state,
      .bridge_handler = parts_->bridge_handler,
      .automation = parts_->options.automation,
      .on_destroyed =
          [this](const std::string& label) {
            // With windows "a" and "b" open, the end of "a" leaves one entry and the loop goes on;
            // the end of "b" empties the map and quits it.
            parts_->launcher.forget(label);
            parts_->windows.erase(label);
            quit_when_no_window_is_left(*parts_);
          },
      .automation_view = [this]() -> WebKitWebView* {
        // The first window with a bridge in the order of the labels, or null while there is none.
        for (auto& [label, window] : parts_->windows) {
          if (window->has_bridge()) {
            return window->view();
          }
        }
        return nullptr;
      },
      .launcher = parts_->launcher,
      .reconnect_signals = parts_->reconnect_signals,
  };
  auto window = WebWindow::open(settings, environment);
  if (!window) {
    return fail(window.error());
  }
  // Before the first load can end, which takes the main loop.
  if (settings.offline) {
    (*window)->set_offline_redirect(settings.offline->address,
                                    settings.offline->wants_offline_page);
  }
  // The label is taken only now, so a failed open leaves the map as it was and the same label can
  // be tried again.
  parts_->windows.emplace(settings.label, *window);
  // Only a waiting token shows the window here. The exchange empties it, so one hand-over brings
  // the focus to one window.
  if (parts_->activation_token) {
    (*window)->show(std::exchange(parts_->activation_token, std::nullopt));
  }
  return {};
}

void GtkShell::show_window_impl(std::string_view label) {
  // The token is taken only when the window exists; an unknown label leaves it for the next one.
  if (auto* window = find_window(*parts_, label)) {
    window->show(std::exchange(parts_->activation_token, std::nullopt));
  }
}

void GtkShell::set_title_impl(std::string_view label, std::string_view title) {
  if (auto* window = find_window(*parts_, label)) {
    window->set_title(title);
  }
}

void GtkShell::set_title_bar_color_impl(std::string_view label, std::optional<Rgb> color) {
  if (auto* window = find_window(*parts_, label)) {
    window->set_title_bar_color(color);
  }
}

void GtkShell::request_close_impl(std::string_view label) {
  if (auto* window = find_window(*parts_, label)) {
    // Goes the way of the title bar's close button, which a delete-event handler can turn down.
    // destroy_window_impl() asks nobody.
    gtk_window_close(GTK_WINDOW(window->window()));
  }
}

void GtkShell::destroy_window_impl(std::string_view label) {
  if (auto* window = find_window(*parts_, label)) {
    // The map entry goes through on_destroyed during this call, so `window` must not be used
    // afterwards.
    gtk_widget_destroy(window->window());
  }
}

Result<void> GtkShell::evaluate_script_impl(std::string_view label, std::string_view script) {
  auto* window = find_window(*parts_, label);
  if (window == nullptr) {
    return fail(missing_window(label));
  }
  // Success means only that the script was handed over: without a callback its value and its
  // errors go unreported. The length is passed because a string_view need not end in a zero byte.
  webkit_web_view_evaluate_javascript(window->view(), script.data(),
                                      static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
                                      nullptr, nullptr);
  return {};
}

std::optional<std::string> GtkShell::current_address_impl(std::string_view label) {
  auto* window = find_window(*parts_, label);
  // Null covers both an unknown label and a view without an address. The string belongs to WebKit,
  // so the caller gets a copy.
  const char* uri = window != nullptr ? webkit_web_view_get_uri(window->view()) : nullptr;
  if (uri == nullptr) {
    return std::nullopt;
  }
  return std::string(uri);
}

Result<void> GtkShell::load_address_impl(std::string_view label, std::string_view address) {
  auto* window = find_window(*parts_, label);
  if (window == nullptr) {
    return fail(missing_window(label));
  }
  // The temporary string adds the closing zero byte that a string_view may lack. The load has
  // merely begun when this returns; its failure is not part of the result.
  webkit_web_view_load_uri(window->view(), std::string(address).c_str());
  return {};
}

Result<void> GtkShell::install_offline_redirect_impl(
    std::string_view label, std::string offline_address,
    std::function<bool(const LoadOutcome&)> wants_offline_page) {
  auto* window = find_window(*parts_, label);
  if (window == nullptr) {
    return fail(missing_window(label));
  }
  window->set_offline_redirect(std::move(offline_address), std::move(wants_offline_page));
  return {};
}

Result<void> GtkShell::open_in_default_application(const std::string& address) {
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(address.c_str(), nullptr, &error)) {
    // Copied before the error that owns the text is freed.
    std::string message = error != nullptr ? error->message : "unbekannter Fehler";
    g_clear_error(&error);
    return fail(message);
  }
  return {};
}

// After the runtime has stopped only the UI thread is left to ask, and nothing runs any more.
void GtkShell::spawn(std::function<void()> task) {
  if (parts_->runtime == nullptr) {
    return;
  }
  // The pool carries bare pointers, so the task moves to the heap and run_task() deletes it.
  g_thread_pool_push(parts_->runtime, new std::function<void()>(std::move(task)), nullptr);
}

}  // namespace verdanta::shell::gtk
