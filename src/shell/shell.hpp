#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

// The small set of operations the portable core needs from a desktop web-view shell. The GTK
// shell implements it for Linux; a fake implements it for tests; a Win32 shell could too.
namespace verdanta::shell {

// Why a top-level load failed, in the engine-neutral terms of the offline decision. Each shell
// maps its engine's errors onto these; the numbers are those the engines of other platforms use.
enum class WebErrorStatus {
  unknown = 0,
  certificate_common_name_is_incorrect = 1,
  certificate_expired = 2,
  client_certificate_contains_errors = 3,
  certificate_revoked = 4,
  certificate_is_invalid = 5,
  server_unreachable = 6,
  timeout = 7,
  error_http_invalid_server_response = 8,
  connection_aborted = 9,
  connection_reset = 10,
  disconnected = 11,
  cannot_connect = 12,
  host_name_not_resolved = 13,
  operation_canceled = 14,
};

// How a top-level load ended; http_status is 0 when no response was seen.
struct LoadOutcome {
  bool success = false;
  WebErrorStatus web_error_status = WebErrorStatus::unknown;
  int http_status = 0;
};

struct MenuItem {
  std::string id;
  std::string label;
};

struct Menu {
  std::string title;
  std::vector<MenuItem> items;
};

// What the shell knows about a navigation it asks a hook about.
struct Navigation {
  std::string address;
  // Started by the user with a click or a key; a server redirect keeps the flag of its start.
  bool user_gesture = false;
  // The load of the window's own page, or a new window. False when it may be an iframe's load,
  // which must never reach anything outside the window. The engine names no frame for an
  // address that never loads into one (mailto:, tel:); such a load counts as the window's own
  // only when the user started it.
  bool top_level = false;
  // For a new window: the page that asks for it is, as far as the shell can tell, the server's
  // own top document (its address is of the window's server and no frame of another origin is
  // in it). A new window without an address of its own shows what its opener writes into it.
  bool by_server_document = false;
  // For a top-level load that servers redirected here (HTTP redirects): the addresses it went
  // through before, the one it began with first. Empty for a load that came here directly.
  std::vector<std::string> redirected_from = {};
  // The address of the page the view showed when this load began. Empty when it showed none, or
  // while a frame of another origin was in it: the engine does not say which frame starts a load.
  std::string started_from = {};
};

// How a window answers a top-level load of another site, before its usual rules.
enum class SignInAnswer {
  ask,     // the server sent the window there on its own: the user decides first, nothing loads
  follow,  // a sign-in site of the window's profile: the load goes on
  fence,   // allow_navigation decides, as for every other load
};

// The sign-in sites of a window's profile, which the window and its popups share. UI thread.
struct SignInHooks {
  // `asked_in_this_load`: the view has already asked once since its page last changed.
  std::function<SignInAnswer(const Navigation& navigation, bool asked_in_this_load)> judge;
  // The user allowed the site of `address`; it is kept for the profile.
  std::function<void(const std::string& address)> allow;
  // The window's title while it shows `address`; empty when that is no sign-in site.
  std::function<std::string(std::string_view address)> title;
  // The sites the user allowed, as the list of the site's decisions shows them, and forgetting
  // one of them (by its place in that list) or, with nullopt, all.
  std::function<std::vector<std::string>()> labels;
  std::function<void(std::optional<std::size_t> index)> forget;
  // The window's sign-in sites now, as origins: those the user allowed and those prescribed.
  std::function<std::vector<std::string>()> sites;
};

// Hooks run on the UI thread and must return quickly. An empty hook means the engine's default.
// A window's hooks are shared by every popup it opens, which the shell fences the same way.
struct WindowHooks {
  // Top-level navigations, and loads the engine cannot place in a frame; false refuses the
  // navigation and the page stays.
  std::function<bool(const Navigation& navigation)> allow_navigation;
  // window.open and target links; false refuses the new window.
  std::function<bool(const Navigation& navigation)> allow_new_window;
  std::function<void(const std::string& label, const std::string& item_id)> on_menu;
  // The title of a desktop notification that the window's pages or downloads send, from the
  // title they give; empty keeps that title.
  std::function<std::string(std::string_view title)> notice_title;
  // Empty hooks: the window has no sign-in sites and never asks for one.
  SignInHooks sign_in;
};

// After each finished top-level load, `wants_offline_page` decides whether the window loads
// `address` instead.
struct OfflineRedirect {
  std::string address;
  std::function<bool(const LoadOutcome&)> wants_offline_page;
};

struct Rgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  bool operator==(const Rgb&) const = default;
};

struct WindowSettings {
  std::string label;
  std::string title;
  std::optional<Rgb> title_bar_color;  // the desktop's own colour when nullopt
  std::string address;                 // the page loaded first
  int width = 0;                       // inner size and minimum inner size, logical pixels
  int height = 0;
  int min_width = 0;
  int min_height = 0;
  std::filesystem::path data_folder;  // the web view's own browser data, never shared
  std::optional<Menu> menu;
  bool command_bridge = false;  // only the selection window gets the bridge
  // The asset paths the window's web view may load; nullopt serves every embedded file.
  std::optional<std::vector<std::string>> asset_paths;
  WindowHooks hooks;
  // Set up before the first load, so that even a load that fails at once is redirected.
  std::optional<OfflineRedirect> offline;
};

// One file served under the asset origin.
struct AssetFile {
  std::string_view content_type;
  std::string_view bytes;  // must outlive the shell (the embedded pages are static)
};

// What the command bridge hands to the application: the label of the calling window and the
// call's JSON text; answers with the value the page's promise resolves (ok) or rejects with.
struct BridgeAnswer {
  bool ok = false;
  std::string value_json;
};
using BridgeHandler =
    std::function<BridgeAnswer(const std::string& caller_label, const std::string& call_json)>;

// Every window operation is carried out on the UI thread. Called from a worker thread, it waits
// until the UI thread has done it; calling a waiting operation from the UI thread itself runs it
// directly. Windows are found by label; there is at most one window per label. The waiting is
// written here once; each backend provides the `*_impl` operations, which run on its UI thread,
// and the hand-over to that thread.
using WindowLabels = std::set<std::string, std::less<>>;

class Shell {
 public:
  virtual ~Shell() = default;

  // Each waits for the UI thread: the caller must hold no lock that the UI thread may take.
  bool has_window(std::string_view label);
  // The labels of all open windows, in one trip to the UI thread.
  WindowLabels open_windows();
  // Answers once the window has its web view, set up as `settings` say and loading its first
  // page; fails with the shell's own error text, and then there is no window.
  Result<void> create_window(const WindowSettings& settings);
  // Unminimise, show and focus, each on its own; failures are ignored.
  void show_window(std::string_view label);
  // Title and title-bar colour apply to the window and to every popup it has opened.
  void set_title(std::string_view label, std::string_view title);
  // nullopt restores the default title bar.
  void set_title_bar_color(std::string_view label, std::optional<Rgb> color);
  // The same request as the user's click on the close button.
  void request_close(std::string_view label);
  // Destroys at once, with every popup it has opened; no handler can refuse.
  void destroy_window(std::string_view label);
  // Hands a script to the window's web view; fails when there is no such window.
  Result<void> evaluate_script(std::string_view label, std::string_view script);
  // The address of the page the window's web view shows now.
  std::optional<std::string> current_address(std::string_view label);
  // Loads `address` in the window's own view, under the window's rules like any navigation of
  // its page; fails when there is no such window.
  Result<void> load_address(std::string_view label, std::string_view address);
  // After each finished top-level load of the window, `wants_offline_page` decides whether the
  // window loads `offline_address` instead. Fails when the request cannot be handed over.
  Result<void> install_offline_redirect(std::string_view label, std::string offline_address,
                                        std::function<bool(const LoadOutcome&)> wants_offline_page);

  // Gives the address to the user's default application; fails with the system's text.
  virtual Result<void> open_in_default_application(const std::string& address) = 0;
  // Runs a task on the command runtime (a worker thread), never on the UI thread.
  virtual void spawn(std::function<void()> task) = 0;

 protected:
  // Whether the caller is the backend's UI thread.
  virtual bool on_ui_thread_impl() const = 0;
  // Queues `task` to run once on the UI thread, and returns at once. A task the UI thread will
  // never run (its loop has ended) is destroyed unrun, which releases the caller that waits.
  virtual void dispatch_impl(std::function<void()> task) = 0;

  virtual WindowLabels open_windows_impl() = 0;
  virtual Result<void> create_window_impl(const WindowSettings& settings) = 0;
  virtual void show_window_impl(std::string_view label) = 0;
  virtual void set_title_impl(std::string_view label, std::string_view title) = 0;
  virtual void set_title_bar_color_impl(std::string_view label, std::optional<Rgb> color) = 0;
  virtual void request_close_impl(std::string_view label) = 0;
  virtual void destroy_window_impl(std::string_view label) = 0;
  virtual Result<void> evaluate_script_impl(std::string_view label, std::string_view script) = 0;
  virtual std::optional<std::string> current_address_impl(std::string_view label) = 0;
  virtual Result<void> load_address_impl(std::string_view label, std::string_view address) = 0;
  virtual Result<void> install_offline_redirect_impl(
      std::string_view label, std::string offline_address,
      std::function<bool(const LoadOutcome&)> wants_offline_page) = 0;

 private:
  // Runs `work` on the UI thread and waits for it; false when the UI thread no longer runs
  // anything.
  bool run_on_ui_thread(const std::function<void()>& work);
};

// What the program's start-up needs from the shell it builds, beyond the core's operations.
class ProgramShell : public Shell {
 public:
  // On the UI thread: runs `set_up` once the loop is ready, then the loop until the last window
  // has closed. A failing set-up ends the loop at once; its error is returned. When it returns
  // the shell has quit: no later start is received any more, nothing runs on the UI thread, and
  // the commands still running finish, at the latest when the shell goes, before its other parts;
  // so what the commands use must outlive the shell.
  virtual Result<void> run(std::function<Result<void>()> set_up) = 0;
  // Answers the command bridge's calls that passed the shell's permission test; runs on the
  // command runtime. Set it before the first window with the bridge opens.
  virtual void set_bridge_handler(BridgeHandler handler) = 0;
  // From now on, calls `on_hand_over` on the UI thread for each later start that handed over to
  // this process, with the address it brought to open, if any. What the shell listens on was
  // given to it when it was built; it never waits on a peer.
  virtual void receive_hand_overs(
      std::function<void(std::optional<std::string> open_address)> on_hand_over) = 0;
  // Before the first window: only `origins` (window_rules::negotiate_origins) may be answered
  // with the user's Kerberos ticket, as far as the engine lets the shell say so.
  virtual void limit_negotiate_to(std::vector<std::string> origins) = 0;
};

}  // namespace verdanta::shell
