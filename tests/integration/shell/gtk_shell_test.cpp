// The GTK shell against real WebKit views, under a (virtual) display. Each test starts the shell
// in its own process; pages come from a test asset table and from a libsoup server on 127.0.0.1.
#include "backends/gtk/gtk_shell.hpp"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "check/server_check.hpp"
#include "commands/browser_data_cleanup.hpp"
#include "commands/caller_check.hpp"
#include "gtk_windows.hpp"
#include "platform/linux/single_instance.hpp"
#include "state/app_state.hpp"

namespace verdanta::shell::gtk {
namespace {

using namespace std::chrono_literals;
using test::pump_until;
using test::title_bar_background;
using test::toplevel_titled;

// Lets scripts from the asset origin and frames from the test server run, nothing inline.
constexpr const char* kTestPolicy =
    "default-src 'self'; script-src 'self'; connect-src 'self'; frame-src http://localhost:*";

// Port of the running test's server. SetUp copies it here because test_asset is a free function
// without access to the fixture, so it has to be set before any window asks for /frame.html.
guint server_port = 0;

// Tries the fixed HTML table first, then the single paths, and answers nullopt for the rest, "/"
// included, since no path falls back to an index page. The bodies are statics, so the text
// outlives the call even if AssetFile only refers to it.
std::optional<AssetFile> test_asset(std::string_view path) {
  // The transparent comparator std::less<> lets find take the string_view as it is, without
  // building a std::string for each lookup.
  static const std::map<std::string, std::string, std::less<>> html = {
      {"/blank.html", "<!doctype html><title>asset</title><p>asset</p>"},
      {"/csp.html",
       "<!doctype html><script>window.inlineRan = true;</script><script src=\"csp.js\"></script>"},
  };
  // Runs after the inline script of /csp.html and reports through the fragment whether that one
  // ran: 'inline-ran' or 'inline-blocked'.
  static const std::string csp_js =
      "location.hash = 'inline-' + (window.inlineRan ? 'ran' : 'blocked');";
  static const std::string style = "p { color: green; }";
  static std::string frame_page;
  if (auto it = html.find(path); it != html.end()) {
    return AssetFile{"text/html", it->second};
  }
  if (path == "/csp.js") {
    return AssetFile{"text/javascript", csp_js};
  }
  if (path == "/style.css") {
    return AssetFile{"text/css", style};
  }
  if (path == "/frame.html") {
    // Built anew on each request because the port is known only at run time. The host has to be
    // written localhost, the only one that frame-src in kTestPolicy lets into a frame.
    frame_page = "<!doctype html><iframe src=\"http://localhost:" + std::to_string(server_port) +
                 "/probe.html\"></iframe>";
    return AssetFile{"text/html", frame_page};
  }
  return std::nullopt;
}

// What a page in a frame of another origin finds: no bridge of its own, no way to its parent's,
// and an event on its own document reaches no relay.
constexpr const char* kProbePage = R"(<!doctype html><script>
  const seen = [typeof window.verdantaBridge,
                typeof (window.webkit && window.webkit.messageHandlers &&
                        window.webkit.messageHandlers.verdanta)];
  try { seen.push(typeof parent.verdantaBridge); } catch (e) { seen.push('blocked'); }
  document.dispatchEvent(new CustomEvent('verdanta-bridge-call',
      { detail: JSON.stringify({ id: 1, command: 'from-frame', args: {} }) }));
  fetch('/report?' + seen.join(','));
</script>)";

// Answers from the main loop that the test pumps, so a request is served only while the test
// pumps, and requests_ needs no lock. Each request is recorded in order of arrival, which lets
// tests use the record as proof of what a page did.
class TestServer {
 public:
  TestServer() {
    server_ = soup_server_new(nullptr, nullptr);
    // A null path makes this the handler for all paths. It gets a plain pointer to this object, so
    // the object must stay where it is for as long as the server runs.
    soup_server_add_handler(server_, nullptr, &TestServer::handle, this, nullptr);
    GError* error = nullptr;
    // Port 0 has the system pick a free port, so test processes running at the same time do not
    // collide. The port picked is read back from the listening address.
    soup_server_listen_local(server_, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &error);
    EXPECT_EQ(error, nullptr);
    GSList* uris = soup_server_get_uris(server_);
    port_ = static_cast<guint>(g_uri_get_port(static_cast<GUri*>(uris->data)));
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  }
  // Dropping the reference ends the listening, after which the port refuses connections. The
  // offline test relies on this.
  ~TestServer() { g_object_unref(server_); }

  guint port() const { return port_; }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  const std::vector<std::string>& requests() const { return requests_; }

 private:
  static void handle(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*,
                     gpointer self) {
    auto* server = static_cast<TestServer*>(self);
    GUri* uri = soup_server_message_get_uri(message);
    const char* query = g_uri_get_query(uri);
    // The query is kept with the path because the probe page sends its findings in it, as in
    // /report?undefined,undefined,blocked.
    server->requests_.push_back(std::string(path) + (query ? std::string("?") + query : ""));
    // The answer for paths without a branch of their own, so /report, /away, /allowed and
    // /still-here also succeed with status 200.
    std::string body = "<!doctype html><title>server</title><p>server</p>";
    unsigned status = 200;
    if (std::string_view(path) == "/probe.html") {
      body = kProbePage;
    } else if (std::string_view(path) == "/foreign.html") {
      body = "<!doctype html><p>foreign</p>";
    } else if (std::string_view(path) == "/framed.html") {
      // The same server under its other name, so the frame is cross-origin to a page opened from
      // base().
      body = "<!doctype html><iframe src=\"http://localhost:" + std::to_string(server->port_) +
             "/probe.html\"></iframe>";
    } else if (std::string_view(path).starts_with("/status/")) {
      // Skips the 8 characters of "/status/": "/status/503" gives 503. The rest has to begin with
      // a number, since stoi throws otherwise.
      status = static_cast<unsigned>(std::stoi(std::string(path + 8)));
    }
    soup_server_message_set_status(message, status, nullptr);
    // libsoup sends the body after this function has returned, so it must copy the local string.
    soup_server_message_set_response(message, "text/html", SOUP_MEMORY_COPY, body.data(),
                                     body.size());
  }

  SoupServer* server_;
  guint port_ = 0;
  std::vector<std::string> requests_;
};

// Searches depth first and returns the first web view, or null if there is none. A null widget
// fails both type checks and gives null too, so callers may pass on the result of a window lookup
// that found nothing.
GtkWidget* web_view_in(GtkWidget* widget) {
  if (WEBKIT_IS_WEB_VIEW(widget)) {
    return widget;
  }
  GtkWidget* found = nullptr;
  if (GTK_IS_CONTAINER(widget)) {
    // The list belongs to the caller and is freed below; the widgets in it still belong to the
    // container. The loop stops at the first hit, but still reaches the free.
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList* it = children; it != nullptr && found == nullptr; it = it->next) {
      found = web_view_in(GTK_WIDGET(it->data));
    }
    g_list_free(children);
  }
  return found;
}

// One call as the bridge handler received it: the label of the calling window and the call's JSON
// text, unparsed.
struct BridgeCall {
  std::string label;
  std::string call_json;
};

// Gives each test a fresh folder, server and shell. Tests open windows through settings and
// open_and_wait, run scripts in them, and read results back from the fragment, from the server's
// requests or from the recorded bridge calls.
class GtkShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/verdanta-shell-test-XXXXXX";
    // mkdtemp writes the generated name into the buffer it is given, so the pattern has to be a
    // writable array and not a string literal.
    folder_ = mkdtemp(pattern);
    server_port = server_.port();
    make_shell();
  }

  // A shell reads the window-state file once, when it is made.
  void make_shell() {
    // Ends the old shell before the next is created, so that two never exist side by side when a
    // test calls this a second time.
    shell_.reset();
    GtkShellOptions options;
    options.find_asset = test_asset;
    options.content_security_policy = kTestPolicy;
    options.window_state_file = folder_ / "config" / ".window-state.json";
    auto created = GtkShell::create(std::move(options));
    ASSERT_TRUE(created.ok()) << created.error();
    shell_ = std::move(created).value();
    // The shell calls this from its worker pool, hence the lock around calls_. The answer's first
    // value says whether the page's promise resolves, the second is the JSON text it settles with,
    // which is why the plain message carries its own quotes.
    shell_->set_bridge_handler([this](const std::string& label, const std::string& call) {
      {
        std::lock_guard guard(calls_lock_);
        calls_.push_back({label, call});
      }
      // Looks for the quoted name anywhere in the call's text, so a test must not pass "good" or
      // "object" as an argument to another command.
      if (call.find("\"good\"") != std::string::npos) {
        return BridgeAnswer{true, R"({"a":[1,"x"],"b":null})"};
      }
      if (call.find("\"object\"") != std::string::npos) {
        return BridgeAnswer{false, R"({"changed":null,"message":"Weg."})"};
      }
      return BridgeAnswer{false, R"("Schlecht.")"};
    });
  }

  void TearDown() override {
    // The shell goes first: its state file and browser data lie in the folder removed next, and
    // its bridge handler uses calls_ and calls_lock_, which are declared after shell_ and would
    // otherwise be destroyed before it.
    shell_.reset();
    std::filesystem::remove_all(folder_);
  }

  // The title is "Test " plus the label, which is how toplevel_titled finds the window later. Each
  // label gets a data folder of its own. Bridge, asset paths, menu and hooks keep their defaults
  // for the test to change.
  WindowSettings settings(const std::string& label, const std::string& address) {
    WindowSettings result;
    result.label = label;
    result.title = "Test " + label;
    result.address = address;
    result.width = 500;
    result.height = 400;
    result.min_width = 300;
    result.min_height = 200;
    result.data_folder = folder_ / "data" / label;
    return result;
  }

  // Pages report through their address: the script puts its result into the fragment.
  std::string fragment_of(const std::string& label) {
    // The outcome of the wait is not checked here. If no fragment appears in time, the "(no
    // report)" below shows up in the caller's comparison.
    pump_until([&] {
      auto address = shell_->current_address(label);
      return address && address->find('#') != std::string::npos;
    });
    auto address = shell_->current_address(label).value_or("");
    auto hash = address.find('#');
    if (hash == std::string::npos) {
      return "(no report)";
    }
    // Undoes the page's encodeURIComponent, so "text%2Fhtml%7Cfailed" becomes "text/html|failed".
    // An invalid escape yields null, reported as an empty string. The text is newly allocated and
    // freed here.
    char* text = g_uri_unescape_string(address.c_str() + hash + 1, nullptr);
    std::string result = text ? text : "";
    g_free(text);
    return result;
  }

  // Returns once the window shows its address and has finished loading, so that a script run next
  // meets the final document. ASSERT leaves only this function: after a failure here the calling
  // test still carries on.
  void open_and_wait(const WindowSettings& window) {
    ASSERT_TRUE(shell_->create_window(window).ok());
    ASSERT_TRUE(pump_until([&] {
      // A view that has not begun to load is not loading either, so the address is compared first.
      // This suits only pages that keep their address; one that sets its own fragment while
      // loading may never match.
      if (shell_->current_address(window.label).value_or("") != window.address) {
        return false;
      }
      GtkWidget* view = web_view_in(GTK_WIDGET(toplevel_titled(window.title)));
      return view != nullptr && !webkit_web_view_is_loading(WEBKIT_WEB_VIEW(view));
    })) << window.address;
  }

  // Hands out a copy made under the lock, so a test can walk through it while workers may still be
  // adding calls.
  std::vector<BridgeCall> calls() {
    std::lock_guard guard(calls_lock_);
    return calls_;
  }

  std::filesystem::path folder_;
  TestServer server_;
  std::unique_ptr<GtkShell> shell_;
  // Guards calls_, which worker threads fill and the test thread reads.
  std::mutex calls_lock_;
  std::vector<BridgeCall> calls_;
};

constexpr const char* kAsset = "verdanta://app/blank.html";

TEST_F(GtkShellTest, AssetOriginServesContentTypesAndNothingElse) {
  open_and_wait(settings("assets", kAsset));
  // Each fetch turns its rejection into 'failed', so Promise.all cannot reject, and the results
  // keep the order of the paths. The last two are unknown to test_asset, and their fetches have to
  // fail outright instead of delivering some error page.
  ASSERT_TRUE(shell_
                  ->evaluate_script("assets", R"(
    Promise.all(['/blank.html', '/style.css', '/csp.js', '/missing.html', '/'].map(
        (path) => fetch(path).then((r) => r.headers.get('content-type'), () => 'failed')))
      .then((types) => { location.hash = encodeURIComponent(types.join('|')); });
  )")
                  .ok());
  EXPECT_EQ(fragment_of("assets"), "text/html|text/css|text/javascript|failed|failed");
}

// A window given a list of asset paths is served those only, whatever the asset table holds.
TEST_F(GtkShellTest, WindowWithAssetPathsIsServedThoseOnly) {
  auto window = settings("scoped", kAsset);
  // test_asset does know /csp.js and /csp.html, so their failure below can come only from this
  // list.
  window.asset_paths = std::vector<std::string>{"/blank.html", "/style.css"};
  open_and_wait(window);
  ASSERT_TRUE(shell_
                  ->evaluate_script("scoped", R"(
    Promise.all(['/blank.html', '/style.css', '/csp.js', '/csp.html'].map(
        (path) => fetch(path).then((r) => r.headers.get('content-type'), () => 'failed')))
      .then((types) => { location.hash = encodeURIComponent(types.join('|')); });
  )")
                  .ok());
  EXPECT_EQ(fragment_of("scoped"), "text/html|text/css|failed|failed");
}

TEST_F(GtkShellTest, ContentPolicyHeaderIsEnforced) {
  // Not open_and_wait, because csp.js changes the address by itself while the page loads.
  ASSERT_TRUE(shell_->create_window(settings("csp", "verdanta://app/csp.html")).ok());
  // Checks both directions: without the policy the report would be "inline-ran", and with one that
  // also stopped scripts from 'self' there would be no report at all.
  EXPECT_EQ(fragment_of("csp"), "inline-blocked");
}

TEST_F(GtkShellTest, BridgeResolvesAndRejectsWithExactlyTheAnsweredValue) {
  auto window = settings("selector", kAsset);
  window.command_bridge = true;
  open_and_wait(window);
  // settle turns each promise into a pair of outcome and value, so rejections can be collected
  // next to results. Promise.all keeps the order of the invocations, whichever command finishes
  // first.
  ASSERT_TRUE(shell_
                  ->evaluate_script("selector", R"(
    const settle = (p) => p.then((v) => ['ok', v], (e) => ['error', e]);
    Promise.all([settle(verdantaBridge.invoke('good', { id: 'x' })),
                 settle(verdantaBridge.invoke('bad', {})),
                 settle(verdantaBridge.invoke('object', {}))])
      .then((all) => { location.hash = encodeURIComponent(JSON.stringify(all)); });
  )")
                  .ok());
  EXPECT_EQ(fragment_of("selector"), R"([["ok",{"a":[1,"x"],"b":null}],["error","Schlecht."],)"
                                     R"(["error",{"changed":null,"message":"Weg."}]])");
  // Commands run on the worker pool side by side, so they reach the handler in any order.
  auto seen = calls();
  ASSERT_EQ(seen.size(), 3u);
  // Matches the serialised text, so it also pins the order of the keys: command directly followed
  // by args.
  const auto good = std::find_if(seen.begin(), seen.end(), [](const auto& call) {
    return call.call_json.find(R"("command":"good","args":{"id":"x"})") != std::string::npos;
  });
  ASSERT_NE(good, seen.end());
  EXPECT_EQ(good->label, "selector");
}

TEST_F(GtkShellTest, BridgeRefusesAPageOfAnotherOriginBeforeAnyCommand) {
  // The window has the right label and its bridge switched on; only the page's origin is wrong.
  auto window = settings("selector", server_.base() + "/foreign.html");
  window.command_bridge = true;
  open_and_wait(window);
  ASSERT_TRUE(shell_
                  ->evaluate_script("selector", R"(
    verdantaBridge.invoke('good', {}).then(
        (v) => { location.hash = 'resolved'; },
        (e) => { location.hash = encodeURIComponent(JSON.stringify(e)); });
  )")
                  .ok());
  // The inner quotes come from JSON.stringify and show that the promise was rejected with a plain
  // string, not with an Error object.
  EXPECT_EQ(fragment_of("selector"), "\"Nicht erlaubt.\"");
  // Checked after the promise has settled: the refusal came without the handler having been
  // called.
  EXPECT_TRUE(calls().empty());
}

TEST_F(GtkShellTest, CrossOriginFrameInTheSelectionPageCannotReachTheBridge) {
  auto window = settings("selector", "verdanta://app/frame.html");
  window.command_bridge = true;
  ASSERT_TRUE(shell_->create_window(window).ok());
  // Returns what follows the 8 characters of "/report?" in the first such request, or an empty
  // string as long as none has arrived.
  auto report = [&] {
    for (const auto& request : server_.requests()) {
      if (request.starts_with("/report?")) {
        return request.substr(8);
      }
    }
    return std::string();
  };
  ASSERT_TRUE(pump_until([&] { return !report().empty(); }));
  // In order: no bridge object in the frame, no message handler either, and an exception on
  // touching the parent's, because the parent is of another origin.
  EXPECT_EQ(report(), "undefined,undefined,blocked");
  // Give a stray call the time to arrive, had it been relayed.
  test::pump_for(5s);
  EXPECT_TRUE(calls().empty());
}

TEST_F(GtkShellTest, WindowWithoutBridgeOffersNoBridge) {
  open_and_wait(settings("server-plain", kAsset));
  // The && chain yields undefined when window.webkit or its messageHandlers is missing, so the
  // script reports instead of throwing.
  ASSERT_TRUE(shell_
                  ->evaluate_script("server-plain", R"(
    location.hash = [typeof window.verdantaBridge,
                     typeof (window.webkit && window.webkit.messageHandlers &&
                             window.webkit.messageHandlers.verdanta)].join(',');
  )")
                  .ok());
  EXPECT_EQ(fragment_of("server-plain"), "undefined,undefined");
}

// Fills the place of the server check that commands::Context asks for. Its run fails, so a check
// that did use it could not pass unnoticed as a success.
class NoServerCheck final : public check::ServerCheck {
 public:
  Result<check::CheckResult> run(std::string_view) const override { return fail("unused"); }
};

// The caller check runs on the command runtime and reads the real view's address through the
// UI thread, which the test thread keeps turning meanwhile.
TEST_F(GtkShellTest, CallerCheckReadsTheCallingViewsAddressThroughTheUiThread) {
  AppState state(folder_ / "profiles.json", folder_, profiles::NoPolicy{}, {}, {});
  NoServerCheck check;
  commands::BrowserDataCleanup cleanup(state);
  // Three cases follow: the right label on a foreign page, the asset page under another label, and
  // both right. Only the last may pass, which shows that label and origin are each required.
  open_and_wait(settings("selector", server_.base() + "/foreign.html"));
  open_and_wait(settings("server-x", kAsset));

  // Runs check_caller on a worker and pumps until the outcome is there. Waiting for the worker
  // without pumping would deadlock, since the worker itself waits for the UI thread. The task
  // refers to this call's locals, so they must outlive it.
  auto check_from_worker = [&](const std::string& label) {
    std::optional<Result<void>> outcome;
    std::mutex lock;
    shell_->spawn([&] {
      commands::Context context{state, *shell_, check, cleanup, label};
      auto result = commands::check_caller(context);
      std::lock_guard guard(lock);
      outcome.emplace(result);
    });
    pump_until([&] {
      std::lock_guard guard(lock);
      return outcome.has_value();
    });
    std::lock_guard guard(lock);
    // A missing answer becomes an error with a text of its own, so the comparison fails readably
    // instead of reading an empty optional.
    return outcome.value_or(fail("no answer"));
  };
  EXPECT_EQ(check_from_worker("selector").error(), "Nicht erlaubt.");
  EXPECT_EQ(check_from_worker("server-x").error(), "Nicht erlaubt.");
  // A label can be held by one window at a time, so the first has to go before the asset page can
  // open as "selector".
  shell_->destroy_window("selector");
  open_and_wait(settings("selector", kAsset));
  EXPECT_TRUE(check_from_worker("selector").ok());
}

TEST_F(GtkShellTest, NavigationHookDecidesTopLevelNavigationsOnly) {
  std::vector<std::string> asked;
  auto window = settings("server-fence", server_.base() + "/framed.html");
  // Notes each address it is asked about and allows only those under base(). The frame's localhost
  // address would be refused, so its loading at all shows that the hook did not decide on it.
  window.hooks.allow_navigation = [&](const Navigation& navigation) {
    asked.push_back(navigation.address);
    return navigation.address.starts_with(server_.base());
  };
  open_and_wait(window);
  // The frame of another origin loaded without the hook being asked.
  ASSERT_TRUE(pump_until([&] {
    for (const auto& request : server_.requests()) {
      if (request.starts_with("/report?")) {
        return true;
      }
    }
    return false;
  }));
  // One entry: the window's first load does go through the hook, the frame's does not.
  EXPECT_EQ(asked, std::vector<std::string>{server_.base() + "/framed.html"});

  // The test server itself under its other name, so the address would load if it were let through;
  // staying on the page is due to the hook alone.
  const std::string foreign = "http://localhost:" + std::to_string(server_.port()) + "/away";
  ASSERT_TRUE(shell_->evaluate_script("server-fence", "location.href = '" + foreign + "'").ok());
  ASSERT_TRUE(pump_until([&] { return asked.size() == 2; }));
  EXPECT_EQ(asked[1], foreign);
  // That nothing happens cannot be waited for, so a wrongly allowed load gets time to show in the
  // address.
  test::pump_for(5s);
  EXPECT_EQ(shell_->current_address("server-fence"), server_.base() + "/framed.html");

  ASSERT_TRUE(shell_->evaluate_script("server-fence", "location.href = 'mailto:a@b.example'").ok());
  ASSERT_TRUE(pump_until([&] { return asked.size() == 3; }));
  EXPECT_EQ(asked[2], "mailto:a@b.example");
  // WebKit keeps reporting the refused mailto: address, but the page is still there.
  ASSERT_TRUE(shell_->evaluate_script("server-fence", "fetch('still-here')").ok());
  EXPECT_TRUE(pump_until(
      [&] { return std::ranges::count(server_.requests(), std::string("/still-here")) == 1; }));
  EXPECT_EQ(asked.size(), 3u);
}

TEST_F(GtkShellTest, NewWindowHookRefusesOrLetsTheEngineOpenIt) {
  std::vector<std::string> asked;
  auto window = settings("server-popups", server_.base() + "/foreign.html");
  window.hooks.allow_new_window = [&](const Navigation& navigation) {
    asked.push_back(navigation.address);
    return navigation.address.ends_with("/allowed");
  };
  open_and_wait(window);
  // Counts visible windows only, since GTK also lists toplevels that are not shown. The list is
  // freed, the windows in it are not ours.
  auto toplevels = [] {
    GList* all = gtk_window_list_toplevels();
    int count = 0;
    for (GList* it = all; it != nullptr; it = it->next) {
      count += gtk_widget_get_visible(GTK_WIDGET(it->data)) ? 1 : 0;
    }
    g_list_free(all);
    return count;
  };
  const int before = toplevels();
  ASSERT_TRUE(
      shell_->evaluate_script("server-popups", "window.open('" + server_.base() + "/refused')")
          .ok());
  ASSERT_TRUE(pump_until([&] { return asked.size() == 1; }));
  ASSERT_TRUE(
      shell_->evaluate_script("server-popups", "window.open('" + server_.base() + "/allowed')")
          .ok());
  // The count is taken from before both calls, so it leaves room for one new window: the allowed
  // one.
  ASSERT_TRUE(pump_until([&] { return toplevels() == before + 1; }));
  EXPECT_EQ(asked,
            (std::vector<std::string>{server_.base() + "/refused", server_.base() + "/allowed"}));
}

TEST_F(GtkShellTest, OfflineRedirectFollowsTheDecisionOnEachOutcome) {
  // A port that was just free refuses connections.
  TestServer* closed = new TestServer();
  const std::string refused = closed->base() + "/";
  delete closed;

  const struct {
    std::string address;
    bool redirected;
    LoadOutcome expected;
  } rows[] = {
      {refused, true, {false, WebErrorStatus::cannot_connect, 0}},
      {server_.base() + "/status/503", true, {true, WebErrorStatus::unknown, 503}},
      {server_.base() + "/status/500", false, {true, WebErrorStatus::unknown, 500}},
  };
  int number = 0;
  for (const auto& row : rows) {
    const std::string label = "server-offline-" + std::to_string(++number);
    // Shared with the callback, which the shell may hold on to beyond this round of the loop.
    auto outcomes = std::make_shared<std::vector<LoadOutcome>>();
    ASSERT_TRUE(shell_->create_window(settings(label, row.address)).ok());
    ASSERT_TRUE(shell_
                    ->install_offline_redirect(label, "verdanta://app/blank.html#offline",
                                               [outcomes](const LoadOutcome& outcome) {
                                                 outcomes->push_back(outcome);
                                                 // True sends the window to the offline page. A
                                                 // refused connection and 503 count as offline; 500
                                                 // gives false, so that window stays on its address.
                                                 return outcome.web_error_status ==
                                                            WebErrorStatus::cannot_connect ||
                                                        outcome.http_status == 503;
                                               })
                    .ok());
    ASSERT_TRUE(pump_until([&] { return !outcomes->empty(); })) << row.address;
    // Only the first outcome is compared, because the offline page's own load may add another.
    EXPECT_EQ(outcomes->front().success, row.expected.success) << row.address;
    EXPECT_EQ(outcomes->front().web_error_status, row.expected.web_error_status) << row.address;
    EXPECT_EQ(outcomes->front().http_status, row.expected.http_status) << row.address;
    const std::string expected_address =
        row.redirected ? "verdanta://app/blank.html#offline" : row.address;
    EXPECT_TRUE(pump_until([&] { return shell_->current_address(label) == expected_address; }))
        << row.address << " shows " << shell_->current_address(label).value_or("");
    shell_->destroy_window(label);
  }
}

TEST_F(GtkShellTest, InnerSizeAndMinimumAreTheWebViewsOwn) {
  auto window = settings("sized", kAsset);
  // The menu takes up room in the window, so the test would fail if width and height were applied
  // to the whole window instead of the web view.
  window.menu = Menu{"Server", {{"reload", "Seite neu laden"}}};
  open_and_wait(window);
  GtkWidget* view = web_view_in(GTK_WIDGET(toplevel_titled("Test sized")));
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(pump_until([&] {
    return gtk_widget_get_allocated_width(view) == 500 &&
           gtk_widget_get_allocated_height(view) == 400;
  })) << gtk_widget_get_allocated_width(view)
      << "x" << gtk_widget_get_allocated_height(view);
  // Asks for less than the minimum of 300 by 200; the view, not the window around it, has to stop
  // at exactly that.
  gtk_window_resize(toplevel_titled("Test sized"), 50, 50);
  EXPECT_TRUE(pump_until([&] {
    return gtk_widget_get_allocated_width(view) == 300 &&
           gtk_widget_get_allocated_height(view) == 200;
  })) << gtk_widget_get_allocated_width(view)
      << "x" << gtk_widget_get_allocated_height(view);
}

TEST_F(GtkShellTest, TitleBarTakesTheColourAndGivesItBack) {
  open_and_wait(settings("server-colour", kAsset));
  GtkWindow* window = toplevel_titled("Test server-colour");
  // Read before any colour is set, as the value to compare with at the end.
  const GdkRGBA theme = title_bar_background(window);
  shell_->set_title_bar_color("server-colour", Rgb{22, 101, 52});
  const GdkRGBA green = title_bar_background(window);
  // GDK's channels run from 0 to 1. Scaled to 255, a tolerance of half a step still tells 22 from
  // 21 and 23.
  EXPECT_NEAR(green.red * 255, 22, 0.5);
  EXPECT_NEAR(green.green * 255, 101, 0.5);
  EXPECT_NEAR(green.blue * 255, 52, 0.5);
  shell_->set_title("server-colour", "Büro – server.example · Verdanta");
  // The same pointer under the new title: the window was renamed, not replaced.
  EXPECT_EQ(toplevel_titled("Büro – server.example · Verdanta"), window);
  shell_->set_title_bar_color("server-colour", std::nullopt);
  const GdkRGBA restored = title_bar_background(window);
  EXPECT_TRUE(gdk_rgba_equal(&theme, &restored));
}

// Whether the window shows the place and size that WindowGeometryComesBackForTheSameLabel gives it.
bool at_the_place_moved_to(GtkWindow* window) {
  int x = 0, y = 0, width = 0, height = 0;
  gtk_window_get_position(window, &x, &y);
  gtk_window_get_size(window, &width, &height);
  // These numbers have to match the move and resize in that test, which waits for them.
  return x == 123 && y == 87 && width == 640 && height == 480;
}

// Has the signature of a GtkCallback so that it can hand itself on to the children.
// gtk_container_forall also visits internal children, which a header bar's minimise, maximise and
// close buttons are; gtk_container_get_children would leave them out.
void collect_buttons(GtkWidget* widget, gpointer buttons) {
  if (GTK_IS_BUTTON(widget)) {
    static_cast<std::vector<GtkWidget*>*>(buttons)->push_back(widget);
  }
  if (GTK_IS_CONTAINER(widget)) {
    gtk_container_forall(GTK_CONTAINER(widget), collect_buttons, buttons);
  }
}

// On a coloured title bar a hovered or pressed button lights up a little and keeps its white
// icon, instead of taking the theme's light button colours under the white icon.
TEST_F(GtkShellTest, ColouredTitleBarButtonsStayVisibleWhenHoveredAndPressed) {
  open_and_wait(settings("server-buttons", kAsset));
  GtkWindow* window = toplevel_titled("Test server-buttons");
  shell_->set_title_bar_color("server-buttons", Rgb{22, 101, 52});
  // The colours themselves, not a step of the theme's transition towards them.
  g_object_set(gtk_settings_get_default(), "gtk-enable-animations", FALSE, nullptr);
  std::vector<GtkWidget*> buttons;
  collect_buttons(gtk_window_get_titlebar(window), &buttons);
  // At least the window's own: minimise, maximise, close.
  ASSERT_GE(buttons.size(), 3U);
  for (const auto state :
       {GTK_STATE_FLAG_PRELIGHT, GtkStateFlags(GTK_STATE_FLAG_PRELIGHT | GTK_STATE_FLAG_ACTIVE),
        GTK_STATE_FLAG_CHECKED}) {
    SCOPED_TRACE(state);
    for (GtkWidget* button : buttons) {
      GdkRGBA* background = nullptr;
      GdkRGBA* foreground = nullptr;
      // FALSE adds the flags to those already set instead of replacing them, so unsetting the same
      // flags below restores the button.
      gtk_widget_set_state_flags(button, state, FALSE);
      GtkStyleContext* style = gtk_widget_get_style_context(button);
      // Themes light a button with a gradient image over its background colour.
      cairo_pattern_t* image = nullptr;
      // Asks for the state the context has just been given. The values come back as copies, which
      // remain usable after the flags are unset and have to be freed here.
      gtk_style_context_get(style, gtk_style_context_get_state(style), "background-color",
                            &background, "background-image", &image, "color", &foreground, nullptr);
      gtk_widget_unset_state_flags(button, state);
      // An image would be painted over the background colour and make the alpha check below
      // meaningless.
      EXPECT_EQ(image, nullptr);
      // Less than half opaque, so the title bar's own colour stays dominant behind the white icon.
      EXPECT_LT(background->alpha, 0.5) << gdk_rgba_to_string(background);
      EXPECT_TRUE(foreground->red == 1 && foreground->green == 1 && foreground->blue == 1 &&
                  foreground->alpha == 1)
          << gdk_rgba_to_string(foreground);
      gdk_rgba_free(background);
      gdk_rgba_free(foreground);
      if (image != nullptr) {
        cairo_pattern_destroy(image);
      }
    }
  }
}

TEST_F(GtkShellTest, WindowGeometryComesBackForTheSameLabel) {
  open_and_wait(settings("remembered", kAsset));
  GtkWindow* first = toplevel_titled("Test remembered");
  // The shell keeps what the window shows at each configure event; this handler runs after the
  // shell's, so the event that shows it moved and resized has been kept.
  struct Seen {
    GtkWindow* window;
    bool moved = false;
  } seen{first};
  const gulong handler = g_signal_connect(
      first, "configure-event", G_CALLBACK(+[](GtkWidget*, GdkEventConfigure*, gpointer data) {
        auto* what = static_cast<Seen*>(data);
        // Place and size may arrive in separate events, so the flag becomes true only at an event
        // where both are right.
        what->moved = at_the_place_moved_to(what->window);
        return FALSE;
      }),
      &seen);
  gtk_window_move(first, 123, 87);
  gtk_window_resize(first, 640, 480);
  ASSERT_TRUE(pump_until([&] { return seen.moved; }));
  // The handler writes to a local of this test, so it is detached before the window is taken down.
  g_signal_handler_disconnect(first, handler);
  shell_->destroy_window("remembered");
  EXPECT_FALSE(shell_->has_window("remembered"));

  // The settings ask for 500 by 400 again, so 640 by 480 can come only from what was remembered
  // for the label.
  open_and_wait(settings("remembered", kAsset));
  GtkWindow* second = toplevel_titled("Test remembered");
  int x = 0, y = 0, width = 0, height = 0;
  // The result is left unchecked because the comparisons below name the value that is off.
  pump_until([&] {
    gtk_window_get_position(second, &x, &y);
    gtk_window_get_size(second, &width, &height);
    return x == 123 && y == 87 && width == 640 && height == 480;
  });
  EXPECT_EQ(x, 123);
  EXPECT_EQ(y, 87);
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 480);
}

// A window remembered on a larger or vanished monitor comes back whole inside the work area.
TEST_F(GtkShellTest, RememberedGeometryIsFittedIntoTheWorkArea) {
  std::filesystem::create_directories(folder_ / "config");
  // The stream is a temporary, closed at the end of the statement, so the file is complete before
  // a shell reads it.
  std::ofstream(folder_ / "config" / ".window-state.json")
      << R"({"far": {"x": 30000, "y": 20000, "width": 30000, "height": 20000, )"
      << R"("maximized": false}})";
  // The shell from SetUp was made before this file existed.
  make_shell();
  open_and_wait(settings("far", kAsset));
  GtkWindow* window = toplevel_titled("Test far");
  ASSERT_NE(window, nullptr);
  GdkRectangle area{};
  // Asked of the monitor the window ended up on, so the window must be open first.
  gdk_monitor_get_workarea(
      gdk_display_get_monitor_at_window(gdk_display_get_default(),
                                        gtk_widget_get_window(GTK_WIDGET(window))),
      &area);
  int x = 0, y = 0, width = 0, height = 0;
  // Writes into the outer variables, so a failure message shows the last values read.
  const auto inside = [&] {
    gtk_window_get_position(window, &x, &y);
    gtk_window_get_size(window, &width, &height);
    return x >= area.x && y >= area.y && x + width <= area.x + area.width &&
           y + height <= area.y + area.height;
  };
  EXPECT_TRUE(pump_until(inside)) << x << "," << y << " " << width << "x" << height << " in "
                                  << area.width << "x" << area.height;
}

TEST_F(GtkShellTest, OneWindowPerLabelAndTheLoopEndsWithTheLastWindow) {
  auto ran = shell_->run([&]() -> Result<void> {
    EXPECT_TRUE(shell_->create_window(settings("only", kAsset)).ok());
    // The label is still taken by the first window, so a second one is refused.
    EXPECT_FALSE(shell_->create_window(settings("only", kAsset)).ok());
    EXPECT_TRUE(shell_->create_window(settings("other", kAsset)).ok());
    shell_->request_close("only");
    // Keeps "other" open for a while after "only" is asked to close. If the loop ended with the
    // first window, this timer would not fire and "other" would still be there after run.
    g_timeout_add(
        300,
        [](gpointer shell) -> gboolean {
          static_cast<GtkShell*>(shell)->destroy_window("other");
          return G_SOURCE_REMOVE;
        },
        shell_.get());
    return {};
  });
  EXPECT_TRUE(ran.ok());
  EXPECT_FALSE(shell_->has_window("only"));
  EXPECT_FALSE(shell_->has_window("other"));
}

TEST_F(GtkShellTest, ALaterStartReachesTheFirstOnItsUiThread) {
  std::filesystem::create_directories(folder_ / "run");
  auto first = platform::claim_single_instance(folder_ / "run", "org.example.Test", {});
  // Success with a value means that this start is the first one; a later start succeeds without a
  // value, having handed over to it.
  ASSERT_TRUE(first.ok() && first->has_value());
  int hand_overs = 0;
  std::vector<std::optional<std::string>> addresses;
  // The callback changes plain locals without a lock, which works because it is called on the UI
  // thread, the one this test pumps.
  shell_->watch_hand_over((*first)->listening_socket(), [&](std::optional<std::string> address) {
    ++hand_overs;
    addresses.push_back(std::move(address));
  });
  const std::optional<std::string> brought[] = {std::nullopt, "https://server.example/a"};
  for (int start = 1; start <= 2; ++start) {
    // Claimed on the very thread that serves the hand-over, so the claim has to return before the
    // loop turns again and delivers it.
    auto later = platform::claim_single_instance(folder_ / "run", "org.example.Test",
                                                 {{"--x"}, "token", brought[start - 1]});
    ASSERT_TRUE(later.ok());
    EXPECT_FALSE(later->has_value());
    EXPECT_TRUE(pump_until([&] { return hand_overs == start; }));
  }
  EXPECT_EQ(addresses, std::vector(std::begin(brought), std::end(brought)));
}

// A peer that connects and then sends a byte now and then, for as long as it likes, holds up
// neither the main loop nor a real later start behind it.
TEST_F(GtkShellTest, ATricklingPeerNeverHoldsUpTheUiThread) {
  const auto run = folder_ / "run";
  std::filesystem::create_directories(run);
  auto first = platform::claim_single_instance(run, "org.example.Test", {});
  ASSERT_TRUE(first.ok() && first->has_value());
  int hand_overs = 0;
  shell_->watch_hand_over((*first)->listening_socket(),
                          [&](std::optional<std::string>) { ++hand_overs; });

  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = (run / "org.example.Test.socket").string();
  // sun_path is a short fixed array. The strict comparison leaves room for the terminating null
  // that the copy includes.
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, socket_path.c_str(), socket_path.size() + 1);
  const int trickler = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_EQ(connect(trickler, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  std::atomic<bool> trickling = true;
  std::thread peer([&] {
    while (trickling) {
      // Once the shell drops the connection, send fails with an error; without MSG_NOSIGNAL the
      // signal would end the whole test process.
      send(trickler, "a", 1, MSG_NOSIGNAL);
      std::this_thread::sleep_for(20ms);
    }
  });
  // Counts turns of the main loop: the timer fires only when the loop gets round to it, so a
  // blocked loop shows as a count that stands still. 20 ticks of 10 ms take about 200 ms.
  int ticks = 0;
  const guint timer = g_timeout_add(
      10,
      [](gpointer count) -> gboolean {
        ++*static_cast<int*>(count);
        return G_SOURCE_CONTINUE;
      },
      &ticks);

  // The loop keeps turning while the peer trickles, and a real later start gets through.
  EXPECT_TRUE(pump_until([&] { return ticks >= 20; }));
  // Starts after the trickler has connected, so the shell meets the slow peer first.
  auto later = platform::claim_single_instance(run, "org.example.Test", {{"--x"}, std::nullopt});
  ASSERT_TRUE(later.ok()) << later.error();
  EXPECT_TRUE(pump_until([&] { return hand_overs == 1; }));
  const int ticks_then = ticks;
  // Another 20 ticks on top of those so far, to see that the loop also keeps turning after the
  // hand-over.
  EXPECT_TRUE(pump_until([&] { return ticks >= ticks_then + 20; }));
  EXPECT_EQ(hand_overs, 1);  // the trickling peer is no hand-over

  // The timer writes to the local ticks and has to go before the test returns.
  g_source_remove(timer);
  trickling = false;
  // Joined before the close, so the thread cannot send on a descriptor number that is closed or
  // already in use again.
  peer.join();
  close(trickler);
}

TEST_F(GtkShellTest, FailingSetUpEndsTheLoopWithItsError) {
  // No window is ever opened here, so run can return only because the set-up failed; it passes the
  // error on unchanged.
  auto ran = shell_->run([]() -> Result<void> { return fail("kaputt"); });
  ASSERT_FALSE(ran.ok());
  EXPECT_EQ(ran.error(), "kaputt");
}

}  // namespace
}  // namespace verdanta::shell::gtk
