// Server windows on the real GTK shell: opened through open_profile with the real server check,
// against the local HTTPS test server. Runs inside run-in-test-world.sh, which makes
// server.example and other.example resolve to 127.0.0.1 and trusts the test CA.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "backends/gtk/gtk_shell.hpp"
#include "check/curl_transport.hpp"
#include "commands/browser_data_cleanup.hpp"
#include "commands/open_profile.hpp"
#include "gtk_windows.hpp"
#include "pages/embedded_pages.hpp"
#include "state/app_state.hpp"
#include "test_server.hpp"
#include "window_rules/offline_page.hpp"
#include "window_rules/selection_window.hpp"
#include "window_rules/server_window.hpp"

namespace verdanta::window_rules {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::pump_until;
using test::toplevel_titled;

constexpr auto kId = "0123456789abcdef01234567";
// The instance id the test server answers with unless told otherwise.
constexpr auto kInstance = "0123456789abcdef0123456789abcdef";

// This process's desktop: XDG folders of its own whose default application for http, https,
// mailto and tel is a recorder that writes each address it is given into a file. Set up in
// main(), before GIO first reads the folders.
fs::path desktop;

fs::path opened_file() {
  return desktop / "opened.txt";
}

void make_recording_desktop() {
  char pattern[] = "/tmp/verdanta-desktop-XXXXXX";
  desktop = mkdtemp(pattern);
  fs::create_directories(desktop / "data" / "applications");
  fs::create_directories(desktop / "config");
  const auto recorder = desktop / "record.sh";
  std::ofstream(recorder) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << opened_file().string()
                          << "'\n";
  fs::permissions(recorder, fs::perms::owner_all);
  std::ofstream(desktop / "data" / "applications" / "verdanta-test-recorder.desktop")
      << "[Desktop Entry]\nType=Application\nName=Recorder\nNoDisplay=true\n"
      << "Exec=" << recorder.string() << " %u\n"
      << "MimeType=x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/mailto;"
         "x-scheme-handler/tel;\n";
  std::ofstream(desktop / "config" / "mimeapps.list")
      << "[Default Applications]\n"
      << "x-scheme-handler/http=verdanta-test-recorder.desktop\n"
      << "x-scheme-handler/https=verdanta-test-recorder.desktop\n"
      << "x-scheme-handler/mailto=verdanta-test-recorder.desktop\n"
      << "x-scheme-handler/tel=verdanta-test-recorder.desktop\n";
  setenv("XDG_DATA_HOME", (desktop / "data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (desktop / "config").c_str(), 1);
}

std::vector<std::string> opened_addresses() {
  std::ifstream file(opened_file());
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) {
    lines.push_back(line);
  }
  return lines;
}

// Gives stray work (an external opening that should not happen) the time to show itself.
void settle() {
  test::pump_for(1500ms);
}

template <class Found>
Found* find_widget(GtkWidget* widget, const std::function<bool(GtkWidget*)>& matches) {
  if (matches(widget)) {
    return reinterpret_cast<Found*>(widget);
  }
  if (GTK_IS_MENU_ITEM(widget)) {
    if (GtkWidget* submenu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(widget))) {
      if (auto* found = find_widget<Found>(submenu, matches)) {
        return found;
      }
    }
  }
  Found* found = nullptr;
  if (GTK_IS_CONTAINER(widget)) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList* it = children; it != nullptr && found == nullptr; it = it->next) {
      found = find_widget<Found>(GTK_WIDGET(it->data), matches);
    }
    g_list_free(children);
  }
  return found;
}

// Whether any file below `folder` holds the test server's cookie name (SQLite stores it as
// plain text, in the database or its write-ahead log).
bool holds_test_cookie(const fs::path& folder) {
  if (!fs::is_directory(folder)) {
    return false;
  }
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) {
      continue;
    }
    std::ifstream file(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    if (bytes.find("verdanta-test") != std::string::npos) {
      return true;
    }
  }
  return false;
}

// Popup windows: top-level windows with a web view and no menu, other than the selection
// window.
std::vector<GtkWindow*> popup_windows() {
  std::vector<GtkWindow*> found;
  GList* all = gtk_window_list_toplevels();
  for (GList* it = all; it != nullptr; it = it->next) {
    auto* widget = GTK_WIDGET(it->data);
    const char* title = gtk_window_get_title(GTK_WINDOW(widget));
    const bool selection = title != nullptr && std::string(title) == "Verdanta – Serverauswahl";
    const auto is_view = [](GtkWidget* w) { return WEBKIT_IS_WEB_VIEW(w); };
    const auto is_menu = [](GtkWidget* w) { return GTK_IS_MENU_BAR(w); };
    if (!selection && find_widget<GtkWidget>(widget, is_view) != nullptr &&
        find_widget<GtkWidget>(widget, is_menu) == nullptr) {
      found.push_back(GTK_WINDOW(widget));
    }
  }
  g_list_free(all);
  return found;
}

WebKitWebView* view_of(GtkWindow* window) {
  return find_widget<WebKitWebView>(GTK_WIDGET(window),
                                    [](GtkWidget* w) { return WEBKIT_IS_WEB_VIEW(w); });
}

std::string address_of(WebKitWebView* view) {
  const char* uri = webkit_web_view_get_uri(view);
  return uri != nullptr ? uri : "";
}

// The engine's web processes that this process started, directly or through the sandbox.
std::vector<int> own_web_processes() {
  const auto parent_of = [](int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto end = text.rfind(')');
    return end == std::string::npos ? 0 : std::atoi(text.c_str() + end + 4);
  };
  std::vector<int> found;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const auto name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) {
      continue;
    }
    std::ifstream comm(entry.path() / "comm");
    std::string command;
    std::getline(comm, command);
    if (command != "WebKitWebProces") {  // the kernel keeps 15 characters
      continue;
    }
    for (int pid = std::atoi(name.c_str()); pid > 1; pid = parent_of(pid)) {
      if (pid == getpid()) {
        found.push_back(std::atoi(name.c_str()));
        break;
      }
    }
  }
  return found;
}

profiles::Profile office(const std::string& origin) {
  return {kId, "Büro", "green", origin, kInstance};
}

class ServerWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/verdanta-windows-test-XXXXXX";
    folder_ = mkdtemp(pattern);
    server_.emplace();
    origin_ = "https://server.example:" + std::to_string(server_->port());
    fs::remove(opened_file());

    shell::gtk::GtkShellOptions options;
    options.find_asset = [](std::string_view path) -> std::optional<shell::AssetFile> {
      const auto* asset = pages::find(path);
      if (asset == nullptr) {
        return std::nullopt;
      }
      return shell::AssetFile{asset->content_type, asset->bytes};
    };
    options.content_security_policy = std::string(pages::content_security_policy());
    options.window_state_file = folder_ / "config" / ".window-state.json";
    auto created = shell::gtk::GtkShell::create(std::move(options));
    ASSERT_TRUE(created.ok()) << created.error();
    shell_ = std::move(created).value();
    // The selection page asks for its state; these tests only need its window.
    shell_->set_bridge_handler([](const std::string&, const std::string&) {
      return shell::BridgeAnswer{false, R"("Nicht erlaubt.")"};
    });
    state_.emplace(folder_ / "profiles.json", data_folder(), profiles::NoPolicy{},
                   profiles::Store{{office(origin_)}, {}}, AppState::StartValues{});
    cleanup_.emplace(*state_);
    check_ = check::make_server_check();
  }

  void TearDown() override {
    shell_.reset();
    if (cleanup_) {
      cleanup_->wait_until_idle();
    }
    fs::remove_all(folder_);
  }

  fs::path data_folder() const { return folder_ / "data"; }
  std::string title() const {
    return "Büro – server.example:" + std::to_string(port_) + " · Verdanta";
  }

  // Shows the selection page, then runs open_profile from it on the command runtime, as the
  // page's call would, while this thread turns the UI loop.
  commands::Reply open_from_selection() {
    port_ = server_ ? server_->port() : port_;
    EXPECT_TRUE(show_selection_window(*shell_, data_folder()).ok());
    EXPECT_TRUE(pump_until([&] { return shell_->current_address("selector").has_value(); }));
    std::mutex lock;
    std::optional<commands::Reply> reply;
    shell_->spawn([&] {
      commands::Context context{*state_, *shell_, *check_, *cleanup_, "selector"};
      auto answer = commands::open_profile(context, kId);
      std::lock_guard guard(lock);
      reply = std::move(answer);
    });
    EXPECT_TRUE(pump_until([&] {
      std::lock_guard guard(lock);
      return reply.has_value();
    }));
    std::lock_guard guard(lock);
    return reply.value_or(commands::Reply::failure("no answer"));
  }

  WebKitWebView* view() {
    GtkWindow* window = toplevel_titled(title());
    if (window == nullptr) {
      return nullptr;
    }
    return find_widget<WebKitWebView>(GTK_WIDGET(window),
                                      [](GtkWidget* w) { return WEBKIT_IS_WEB_VIEW(w); });
  }

  // Waits until the server window shows `address` and has finished loading it.
  bool shows(const std::string& address) {
    return pump_until([&] {
      WebKitWebView* web_view = view();
      return web_view != nullptr && !webkit_web_view_is_loading(web_view) &&
             shell_->current_address(label()).value_or("") == address;
    });
  }

  void go_to(const std::string& path) {
    ASSERT_TRUE(shows(origin_ + "/"));
    ASSERT_TRUE(shell_->evaluate_script(label(), "location.href = '" + path + "'").ok());
    ASSERT_TRUE(shows(origin_ + path)) << shell_->current_address(label()).value_or("");
  }

  long loads_of(const std::string& target) const {
    const auto requests = server_->requests();
    return std::count_if(requests.begin(), requests.end(),
                         [&](const test::RecordedRequest& r) { return r.target == target; });
  }

  long requests_for_host(std::string_view host) const {
    const auto requests = server_->requests();
    return std::count_if(requests.begin(), requests.end(), [&](const test::RecordedRequest& r) {
      const auto* value = r.header("Host");
      return value != nullptr && value->starts_with(host);
    });
  }

  void click(const std::string& element_id) {
    ASSERT_TRUE(
        shell_->evaluate_script(label(), "document.getElementById('" + element_id + "').click()")
            .ok());
  }

  void choose_menu_item(const std::string& item_label) {
    GtkWindow* window = toplevel_titled(title());
    ASSERT_NE(window, nullptr);
    auto* item = find_widget<GtkMenuItem>(GTK_WIDGET(window), [&](GtkWidget* w) {
      return GTK_IS_MENU_ITEM(w) && gtk_menu_item_get_label(GTK_MENU_ITEM(w)) == item_label;
    });
    ASSERT_NE(item, nullptr) << item_label;
    gtk_menu_item_activate(item);
  }

  std::string label() const { return server_window_label(kId); }

  // The window's page opens a popup of its own server as `window.popup`; its view once it shows
  // the page, or nullptr.
  WebKitWebView* open_popup(const std::string& path) {
    EXPECT_TRUE(
        shell_->evaluate_script(label(), "window.popup = window.open('" + path + "')").ok());
    WebKitWebView* popup = nullptr;
    const bool shown = pump_until([&] {
      const auto popups = popup_windows();
      popup = popups.size() == 1 ? view_of(popups[0]) : nullptr;
      return popup != nullptr && !webkit_web_view_is_loading(popup) &&
             address_of(popup) == origin_ + path;
    });
    return shown ? popup : nullptr;
  }

  fs::path folder_;
  std::optional<test::TestServer> server_;
  int port_ = 0;
  std::string origin_;
  std::unique_ptr<shell::gtk::GtkShell> shell_;
  std::optional<AppState> state_;
  std::optional<commands::BrowserDataCleanup> cleanup_;
  std::unique_ptr<check::ServerCheck> check_;
};

TEST_F(ServerWindowTest, OpensTheServerInATitledWindowWithItsOwnBrowserData) {
  const auto reply = open_from_selection();
  ASSERT_TRUE(reply.ok) << reply.value.dump();
  EXPECT_TRUE(shows(origin_ + "/"));
  EXPECT_NE(toplevel_titled(title()), nullptr);
  EXPECT_TRUE(pump_until([&] { return !shell_->has_window("selector"); }));

  // The start page set a cookie: it is kept in the profile's own folder and nowhere in the
  // selection window's.
  EXPECT_TRUE(pump_until([&] { return holds_test_cookie(data_folder() / "profiles" / kId); }));
  EXPECT_TRUE(fs::is_directory(data_folder() / "selector"));
  EXPECT_FALSE(holds_test_cookie(data_folder() / "selector"));
}

// Each link of the test server's /links page, clicked on its own: what reaches the default
// application, and that the window is still on /links afterwards (reloading it from the menu
// asks the server for /links again).
TEST_F(ServerWindowTest, LinksLeaveTheWindowOnlyThroughTheDefaultApplication) {
  struct Case {
    std::string link;
    std::vector<std::string> opened;
  };
  const std::string foreign = "https://other.example:" + std::to_string(server_->port()) + "/";
  const std::vector<Case> cases = {
      {"foreign", {foreign}},
      {"file", {}},
      {"mail", {"mailto:team@server.example"}},
  };
  ASSERT_TRUE(open_from_selection().ok);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    fs::remove(opened_file());
    go_to("/links");
    const auto foreign_requests = requests_for_host("other.example");
    click(c.link);
    if (c.opened.empty()) {
      settle();
    } else {
      EXPECT_TRUE(pump_until([&] { return opened_addresses().size() == c.opened.size(); }));
    }
    EXPECT_EQ(opened_addresses(), c.opened);
    // The engine tells a top-level load from an iframe's only at the response, so a refused
    // foreign link has been requested once; it is never shown, and nothing else reaches that
    // server (no retry, no second request).
    EXPECT_LE(requests_for_host("other.example"), foreign_requests + 1);

    const auto loads_before = loads_of("/links");
    choose_menu_item("Seite neu laden");
    EXPECT_TRUE(pump_until([&] { return loads_of("/links") == loads_before + 1; }));
    EXPECT_TRUE(shows(origin_ + "/links")) << shell_->current_address(label()).value_or("");
    ASSERT_TRUE(shell_->evaluate_script(label(), "location.href = '/'").ok());
    ASSERT_TRUE(shows(origin_ + "/"));
  }
}

TEST_F(ServerWindowTest, NewWindowToAnotherOriginGoesToTheDefaultApplication) {
  ASSERT_TRUE(open_from_selection().ok);
  go_to("/popup");
  click("foreign");
  EXPECT_TRUE(pump_until([&] { return !opened_addresses().empty(); }));
  settle();
  EXPECT_EQ(
      opened_addresses(),
      std::vector<std::string>{"https://other.example:" + std::to_string(server_->port()) + "/"});
  EXPECT_EQ(requests_for_host("other.example"), 0);
  EXPECT_EQ(shell_->current_address(label()), origin_ + "/popup");
}

// A same-origin popup is held to the window's fence: its opener cannot send it to another
// origin, directly or through a redirect of the server's own, which asks first whether the user
// signs in there; it wears the window's title and ends with the window, so nothing keeps the
// profile's web context in use.
TEST_F(ServerWindowTest, PopupStaysOnTheServerFollowsTheWindowsTitleAndEndsWithIt) {
  ASSERT_TRUE(open_from_selection().ok);
  go_to("/popup");
  WebKitWebView* popup = open_popup("/links");
  ASSERT_NE(popup, nullptr);
  GtkWindow* popup_window = popup_windows().at(0);
  EXPECT_EQ(gtk_window_get_title(popup_window), title());

  const std::string other = "other.example:" + std::to_string(server_->port());
  const std::string foreign = "https://" + other + "/";
  const std::string question = "Dieser Server möchte dich bei „" + other + "“ anmelden.";
  const auto asks = [&](GtkWindow* window) {
    return find_widget<GtkLabel>(GTK_WIDGET(window), [&](GtkWidget* widget) {
             return GTK_IS_LABEL(widget) && gtk_widget_is_drawable(widget) &&
                    gtk_label_get_text(GTK_LABEL(widget)) == question;
           }) != nullptr;
  };
  for (const std::string& target : {foreign, std::string("/redirect")}) {
    SCOPED_TRACE(target);
    const auto foreign_requests = requests_for_host("other.example");
    ASSERT_TRUE(shell_->evaluate_script(label(), "popup.location.href = '" + target + "'").ok());
    // The engine tells a top-level load from an iframe's only at the response: one request.
    EXPECT_TRUE(
        pump_until([&] { return requests_for_host("other.example") == foreign_requests + 1; }));
    settle();
    EXPECT_EQ(address_of(popup), origin_ + "/links");
    EXPECT_EQ(requests_for_host("other.example"), foreign_requests + 1);
  }
  // The direct one was started by a script call of the test, which the engine counts as the
  // user's: it went to the default application. The server's redirect asks in the popup instead.
  EXPECT_EQ(opened_addresses(), (std::vector<std::string>{foreign}));
  EXPECT_TRUE(pump_until([&] { return asks(popup_window); }));

  // A new popup whose very first page the server sends elsewhere stays open for the question.
  const auto before_new_popup = requests_for_host("other.example");
  ASSERT_TRUE(shell_->evaluate_script(label(), "window.open('/redirect')").ok());
  EXPECT_TRUE(
      pump_until([&] { return requests_for_host("other.example") == before_new_popup + 1; }));
  EXPECT_TRUE(pump_until([&] { return popup_windows().size() == 2; }));
  EXPECT_TRUE(pump_until([&] {
    const auto popups = popup_windows();
    return popups.size() == 2 && asks(popups.at(0) == popup_window ? popups.at(1) : popups.at(0));
  }));
  EXPECT_EQ(opened_addresses(), (std::vector<std::string>{foreign}));

  shell_->set_title(label(), "Neu – server.example · Verdanta");
  EXPECT_EQ(std::string(gtk_window_get_title(popup_window)), "Neu – server.example · Verdanta");

  shell_->destroy_window(label());
  EXPECT_TRUE(pump_until([] { return popup_windows().empty(); }));
}

TEST_F(ServerWindowTest, PopupShowsTheOfflinePageWhenTheServerIsGone) {
  ASSERT_TRUE(open_from_selection().ok);
  go_to("/popup");
  WebKitWebView* popup = open_popup("/links");
  ASSERT_NE(popup, nullptr);
  server_.reset();
  ASSERT_TRUE(shell_->evaluate_script(label(), "popup.location.reload()").ok());
  EXPECT_TRUE(pump_until([&] { return address_of(popup) == offline_address(origin_); }))
      << address_of(popup);
  EXPECT_EQ(shell_->current_address(label()), origin_ + "/popup");
}

// A page on its own, and its hidden frames, never start another program, and its script may
// not take the window elsewhere.
TEST_F(ServerWindowTest, WithoutAClickNothingIsHandedOverAndThePageStays) {
  ASSERT_TRUE(open_from_selection().ok);
  const auto foreign_requests = requests_for_host("other.example");
  go_to("/no-click");
  // The loop ends by trying the foreign origin.
  EXPECT_TRUE(pump_until([&] { return requests_for_host("other.example") > foreign_requests; }));
  settle();
  EXPECT_EQ(opened_addresses(), std::vector<std::string>{});
  EXPECT_EQ(shell_->current_address(label()), origin_ + "/no-click");
}

TEST_F(ServerWindowTest, WebProcessesRunInTheSandbox) {
  ASSERT_TRUE(open_from_selection().ok);
  ASSERT_TRUE(shows(origin_ + "/"));
  const auto processes = own_web_processes();
  ASSERT_FALSE(processes.empty());
  const auto own_mounts = fs::read_symlink("/proc/self/ns/mnt");
  for (int pid : processes) {
    SCOPED_TRACE(pid);
    std::error_code error;
    const auto mounts = fs::read_symlink("/proc/" + std::to_string(pid) + "/ns/mnt", error);
    ASSERT_FALSE(error) << error.message();
    EXPECT_NE(mounts, own_mounts);
  }
}

TEST_F(ServerWindowTest, CrossOriginFrameLoadsInPlace) {
  ASSERT_TRUE(open_from_selection().ok);
  go_to("/iframe");
  const auto framed = [&] { return requests_for_host("other.example") > 0; };
  EXPECT_TRUE(pump_until(framed));
  settle();
  EXPECT_TRUE(opened_addresses().empty());
  EXPECT_EQ(shell_->current_address(label()), origin_ + "/iframe");
}

TEST_F(ServerWindowTest, GatewayErrorShowsTheOfflinePageAndReloadReturnsWhenTheServerIsBack) {
  ASSERT_TRUE(open_from_selection().ok);
  go_to("/links");
  server_->configure(R"({"unavailable": true})");
  choose_menu_item("Seite neu laden");
  EXPECT_TRUE(shows(offline_address(origin_))) << shell_->current_address(label()).value_or("");

  // Still down: the retry ends on the offline page again.
  choose_menu_item("Seite neu laden");
  settle();
  EXPECT_TRUE(shows(offline_address(origin_)));

  server_->configure("{}");
  choose_menu_item("Seite neu laden");
  EXPECT_TRUE(shows(origin_ + "/")) << shell_->current_address(label()).value_or("");
}

TEST_F(ServerWindowTest, StoppedServerShowsTheOfflinePage) {
  ASSERT_TRUE(open_from_selection().ok);
  EXPECT_TRUE(shows(origin_ + "/"));
  server_.reset();
  choose_menu_item("Seite neu laden");
  EXPECT_TRUE(shows(offline_address(origin_))) << shell_->current_address(label()).value_or("");
  EXPECT_TRUE(opened_addresses().empty());
}

// The server check refuses such a server, so the window is made as open_profile makes it.
TEST_F(ServerWindowTest, ExpiredCertificateShowsTheOfflinePage) {
  const test::TestServer expired(test::Certificate::expired);
  auto profile = office("https://server.example:" + std::to_string(expired.port()));
  port_ = expired.port();
  const auto settings = server_window_settings(*shell_, profile, data_folder());
  ASSERT_TRUE(settings);
  ASSERT_TRUE(shell_->create_window(*settings).ok());
  style_server_window(*shell_, profile);
  EXPECT_TRUE(shows(offline_address(profile.origin)))
      << shell_->current_address(label()).value_or("");
}

// The offline page is the program's own: a page that sends its window there, with another
// server in its fragment for the retry, stays where it is, and reloading hands nothing out.
TEST_F(ServerWindowTest, PageCannotSendItsWindowToTheOfflinePage) {
  ASSERT_TRUE(open_from_selection().ok);
  go_to("/links");
  const std::string planted =
      offline_address("https://other.example:" + std::to_string(server_->port()));
  for (const std::string& own : {planted, offline_address(origin_)}) {
    SCOPED_TRACE(own);
    ASSERT_TRUE(shell_->evaluate_script(label(), "location.href = '" + own + "'").ok());
    settle();
    EXPECT_EQ(shell_->current_address(label()), origin_ + "/links");
  }
  const auto loads_before = loads_of("/links");
  choose_menu_item("Seite neu laden");
  EXPECT_TRUE(pump_until([&] { return loads_of("/links") == loads_before + 1; }));
  settle();
  EXPECT_EQ(opened_addresses(), std::vector<std::string>{});
  EXPECT_EQ(requests_for_host("other.example"), 0);
}

// A form that posts to another origin is refused before its request leaves, whether the page
// sends it on its own or the user's click does; the click hands the address, without the form's
// content, to the default browser. A form of the server itself posts as ever.
TEST_F(ServerWindowTest, FormPostToAnotherOriginNeverLeaves) {
  const auto posts_to = [&](std::string_view host) {
    long count = 0;
    for (const auto& request : server_->requests()) {
      const auto* value = request.header("Host");
      count += request.method == "POST" && value != nullptr && value->starts_with(host);
    }
    return count;
  };
  ASSERT_TRUE(open_from_selection().ok);
  go_to("/form-post");
  ASSERT_TRUE(
      shell_
          ->evaluate_script(label(),
                            "setTimeout(() => document.getElementById('foreign').submit(), 1500)")
          .ok());
  pump_until([] { return false; }, 2000ms);
  // A script call of the test counts as the user's click.
  ASSERT_TRUE(shell_->evaluate_script(label(), "document.getElementById('foreign').submit()").ok());
  const std::string target =
      "https://other.example:" + std::to_string(server_->port()) + "/form-target";
  EXPECT_TRUE(pump_until([&] { return !opened_addresses().empty(); }));
  settle();
  EXPECT_EQ(opened_addresses(), std::vector<std::string>{target});
  EXPECT_EQ(posts_to("other.example"), 0);
  EXPECT_EQ(requests_for_host("other.example"), 0);
  EXPECT_EQ(shell_->current_address(label()), origin_ + "/form-post");

  ASSERT_TRUE(shell_->evaluate_script(label(), "document.getElementById('same').submit()").ok());
  EXPECT_TRUE(shows(origin_ + "/form-target"));
  EXPECT_EQ(posts_to("server.example"), 1);
}

TEST_F(ServerWindowTest, MenuBringsBackTheSelectionWindow) {
  ASSERT_TRUE(open_from_selection().ok);
  ASSERT_TRUE(pump_until([&] { return !shell_->has_window("selector"); }));
  choose_menu_item("Serverauswahl öffnen");
  EXPECT_TRUE(pump_until([&] { return shell_->has_window("selector"); }));
  EXPECT_NE(toplevel_titled("Verdanta – Serverauswahl"), nullptr);
}

}  // namespace
}  // namespace verdanta::window_rules

int main(int argc, char** argv) {
  verdanta::window_rules::make_recording_desktop();
  testing::InitGoogleTest(&argc, argv);
  const int failed = RUN_ALL_TESTS();
  std::error_code ignored;
  std::filesystem::remove_all(verdanta::window_rules::desktop, ignored);
  return failed;
}
