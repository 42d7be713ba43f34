// The window behaviours on the GTK shell with the real WebKit, against the local HTTPS test
// server. Runs inside run-in-test-world.sh, which makes server.example and other.example resolve
// to 127.0.0.1 and trusts the test CA.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>

#include "backends/gtk/gtk_shell.hpp"
#include "base/asset_origin.hpp"
#include "gtk_downloads.hpp"
#include "gtk_windows.hpp"
#include "hand_out_recorder.hpp"
#include "temp_folder.hpp"
#include "test_server.hpp"
#include "window_behaviours.hpp"
#include "window_rules/offline_page.hpp"
#include "window_rules/selection_window.hpp"

namespace verdanta::behaviour {
namespace {

using namespace std::chrono_literals;
using test::descendant_of_type;
using test::pump_until;

constexpr std::string_view kPage = "<!doctype html><title>page</title>";
// The window with the bridge that the bridge behaviour opens.
// The bridge answers only the selection window, so the bridge window carries its label.
const std::string kBridgeLabel(window_rules::kSelectionWindowLabel);
constexpr std::string_view kBridgeTitle = "Brücke";

std::string address_of(WebKitWebView* view) {
  const char* uri = view != nullptr ? webkit_web_view_get_uri(view) : nullptr;
  return uri != nullptr ? uri : "";
}

std::string title_of(WebKitWebView* view) {
  const char* title = view != nullptr ? webkit_web_view_get_title(view) : nullptr;
  return title != nullptr ? title : "";
}

WebKitWebView* view_in(GtkWindow* window) {
  GtkWidget* view =
      window != nullptr ? descendant_of_type(GTK_WIDGET(window), WEBKIT_TYPE_WEB_VIEW) : nullptr;
  return view != nullptr ? WEBKIT_WEB_VIEW(view) : nullptr;
}

// A server window has a menu bar; its popups have none, nor has the window with the bridge.
GtkWindow* server_window() {
  return test::visible_window([](GtkWindow* window) {
    return view_in(window) != nullptr &&
           descendant_of_type(GTK_WIDGET(window), GTK_TYPE_MENU_BAR) != nullptr;
  });
}

GtkWindow* popup_window() {
  return test::visible_window([](GtkWindow* window) {
    return view_in(window) != nullptr &&
           descendant_of_type(GTK_WIDGET(window), GTK_TYPE_MENU_BAR) == nullptr &&
           std::string_view(gtk_window_get_title(window) ? gtk_window_get_title(window) : "") !=
               kBridgeTitle;
  });
}

Geometry geometry_of(GtkWindow* window) {
  Geometry geometry;
  if (window != nullptr) {
    gtk_window_get_position(window, &geometry.x, &geometry.y);
    gtk_window_get_size(window, &geometry.width, &geometry.height);
  }
  return geometry;
}

// The value of `name=` in the permission page's title ("… notifications=granted …").
std::string answer_in(const std::string& title, const std::string& name) {
  const auto at = title.find(name + "=");
  if (at == std::string::npos) {
    return "";
  }
  const auto start = at + name.size() + 1;
  return title.substr(start, title.find(' ', start) - start);
}

class GtkShellUnderTest final : public ShellUnderTest {
 public:
  GtkShellUnderTest() {
    for (const auto& name : test::downloaded_files()) {
      std::filesystem::remove_all(test::download_folder() / name);
    }
    server_.emplace();
    port_ = server_->port();
    shell::gtk::GtkShellOptions options;
    options.find_asset = [](std::string_view) -> std::optional<shell::AssetFile> {
      return shell::AssetFile{"text/html", kPage};
    };
    options.content_security_policy = "default-src 'self'";
    options.window_state_file = data_.path() / ".window-state.json";
    auto created = shell::gtk::GtkShell::create(std::move(options));
    if (!created.ok()) {
      ADD_FAILURE() << created.error();
      return;
    }
    shell_ = std::move(created).value();
    shell_->set_bridge_handler([this](const std::string&, const std::string&) {
      ++bridge_calls_;
      return shell::BridgeAnswer{true, "\"answered\""};
    });
    recorder_.emplace(*shell_);
  }

  ~GtkShellUnderTest() override {
    recorder_.reset();
    shell_.reset();
  }

  shell::Shell& shell() override { return *recorder_; }
  std::vector<std::string> handed_out() override { return recorder_->handed_out(); }
  std::string origin() override { return "https://server.example:" + std::to_string(port_); }
  std::string foreign_origin() override { return "https://other.example:" + std::to_string(port_); }
  std::filesystem::path data_folder() override { return data_.path(); }

  bool until(const std::function<bool()>& done) override { return pump_until(done); }
  void settle() override { test::pump_for(1500ms); }

  void fail_first_load(FirstLoadFailure failure) override {
    offline_first_ = true;
    switch (failure) {
      case FirstLoadFailure::refused:
        server_.reset();  // nothing listens on its port any more
        break;
      case FirstLoadFailure::bad_gateway:
        server_->configure(R"({"unavailable": 502})");
        break;
      case FirstLoadFailure::timed_out:
        ADD_FAILURE() << "the table says the GTK shell cannot show this";
        break;
    }
  }
  void fail_first_load_at_once() override {
    ADD_FAILURE() << "the table says the GTK shell cannot show this";
  }
  void wait_for_first_load(const std::string& label) override {
    const std::string first = std::exchange(offline_first_, false)
                                  ? window_rules::offline_address(origin())
                                  : origin() + "/";
    EXPECT_TRUE(pump_until([&] { return loaded(label, first); }))
        << shell_->current_address(label).value_or("");
  }

  std::string window_title(const std::string&) override {
    GtkWindow* window = server_window();
    const char* title = window != nullptr ? gtk_window_get_title(window) : nullptr;
    return title != nullptr ? title : "";
  }
  std::optional<shell::Rgb> title_bar_color(const std::string&) override {
    GtkWindow* window = server_window();
    if (window == nullptr) {
      return std::nullopt;
    }
    const GdkRGBA color = test::title_bar_background(window);
    const auto channel = [](double value) { return static_cast<std::uint8_t>(value * 255 + 0.5); };
    return shell::Rgb{channel(color.red), channel(color.green), channel(color.blue)};
  }

  // A script of the test counts as the user's for the engine. Without a gesture the page goes on
  // its own: the server's /no-click page tries mailto: and tel: addresses, then the foreign
  // origin, from a script that no one started.
  void page_navigates(const std::string& label, const std::string& address, bool gesture) override {
    if (!gesture) {
      ASSERT_EQ(address, foreign_origin() + "/") << "the pages go on their own only there";
      const long before = requests_for_host("other.example");
      run(label, "location.href = '/no-click'");
      EXPECT_TRUE(pump_until([&] { return requests_for_host("other.example") > before; }));
      return;
    }
    const std::size_t handed = handed_out().size();
    run(label, "location.href = '" + address + "'");
    EXPECT_TRUE(pump_until([&] { return loaded(label, address) || handed_out().size() > handed; }));
  }
  bool page_opens_popup(const std::string& label, const std::string& address) override {
    const std::size_t handed = handed_out().size();
    run(label, "window.popup = window.open('" + address + "')");
    EXPECT_TRUE(pump_until([&] { return handed_out().size() > handed || popup_loaded(address); }));
    return popup_loaded(address);
  }
  void popup_navigates(const std::string& address) override {
    const std::size_t handed = handed_out().size();
    run(popup_opener_label(), "popup.location.href = '" + address + "'");
    EXPECT_TRUE(pump_until([&] { return handed_out().size() > handed || popup_loaded(address); }));
  }
  std::optional<std::string> popup_address() override {
    GtkWindow* popup = popup_window();
    if (popup == nullptr) {
      return std::nullopt;
    }
    return address_of(view_in(popup));
  }

  bool download_is_cancelled(const std::string& label) override {
    go_to(label, "/downloads");
    // The user clicks into the page, whose link then starts the download.
    test::click_with_pointer(GTK_WIDGET(view_in(server_window())));
    run(label, "document.getElementById('attachment').click()");
    const bool asked = pump_until([] {
      GtkFileChooser* dialog = test::save_dialog();
      return dialog != nullptr && !test::current_folder(dialog).empty();
    });
    if (asked) {
      gtk_dialog_response(GTK_DIALOG(test::save_dialog()), GTK_RESPONSE_CANCEL);
      EXPECT_TRUE(pump_until([] { return test::save_dialog() == nullptr; }));
    }
    return asked;
  }
  bool download_left_a_file() override { return !test::downloaded_files().empty(); }

  // The /permissions page asks for notifications and the location and names the answers in its
  // title; a question would show as the bar over the page.
  PermissionAnswers page_asks_permissions(const std::string& label) override {
    go_to(label, "/permissions");
    run(label, "ask()");
    const auto asking = [] {
      GtkWidget* bar = descendant_of_type(GTK_WIDGET(server_window()), GTK_TYPE_INFO_BAR);
      return bar != nullptr && gtk_widget_get_visible(bar);
    };
    const auto answered = [] {
      return title_of(view_in(server_window())).find("notifications=") != std::string::npos;
    };
    EXPECT_TRUE(pump_until([&] { return asking() || answered(); }));
    const std::string title = title_of(view_in(server_window()));
    return {answer_in(title, "notifications"), answer_in(title, "geolocation"), asking()};
  }

  // A window with the bridge, as the selection window has it, showing the page itself; without
  // the selection window's navigation rule, which would keep it from showing any other page.
  BridgeOutcome bridge_call_from(const std::string& address) override {
    shell_->destroy_window(kBridgeLabel);
    shell::WindowSettings settings = window_rules::selection_window_settings(data_.path());
    settings.title = std::string(kBridgeTitle);
    settings.address = address;
    settings.hooks = {};
    const auto created = shell_->create_window(settings);
    EXPECT_TRUE(created.ok()) << created.error();
    GtkWindow* window = nullptr;
    EXPECT_TRUE(pump_until([&] {
      window = test::toplevel_titled(std::string(kBridgeTitle));
      return window != nullptr && !webkit_web_view_is_loading(view_in(window)) &&
             address_of(view_in(window)) == address;
    })) << address_of(view_in(window));
    const int calls = bridge_calls_;
    run(kBridgeLabel,
        "verdantaBridge.invoke('state', {}).then("
        "(v) => { document.title = 'answer ' + JSON.stringify(v); },"
        "(e) => { document.title = 'answer ' + JSON.stringify(e); });");
    EXPECT_TRUE(pump_until([&] { return title_of(view_in(window)).starts_with("answer "); }));
    return {bridge_calls_ > calls, title_of(view_in(window)).substr(7)};
  }

  // The shell keeps what the window shows at each configure event; this handler runs after the
  // shell's, so the event that shows the new geometry has been kept once it has seen it.
  void place_window(const std::string&, const Geometry& geometry) override {
    struct Seen {
      GtkWindow* window;
      Geometry wanted;
      bool kept = false;
    } seen{server_window(), geometry};
    const gulong handler =
        g_signal_connect(seen.window, "configure-event",
                         G_CALLBACK(+[](GtkWidget*, GdkEventConfigure*, gpointer data) {
                           auto* what = static_cast<Seen*>(data);
                           what->kept = geometry_of(what->window) == what->wanted;
                           return FALSE;
                         }),
                         &seen);
    gtk_window_move(seen.window, geometry.x, geometry.y);
    gtk_window_resize(seen.window, geometry.width, geometry.height);
    EXPECT_TRUE(pump_until([&] { return seen.kept; })) << geometry_of(seen.window);
    g_signal_handler_disconnect(seen.window, handler);
  }
  Geometry window_geometry(const std::string&) override { return geometry_of(server_window()); }

 private:
  bool loaded(const std::string& label, const std::string& address) {
    WebKitWebView* view = view_in(server_window());
    return view != nullptr && !webkit_web_view_is_loading(view) &&
           shell_->current_address(label) == address;
  }

  bool popup_loaded(const std::string& address) {
    WebKitWebView* view = view_in(popup_window());
    return view != nullptr && !webkit_web_view_is_loading(view) && address_of(view) == address;
  }

  std::string popup_opener_label() {
    for (const std::string& label : shell_->open_windows()) {
      if (label != kBridgeLabel) {
        return label;
      }
    }
    return "";
  }

  void go_to(const std::string& label, const std::string& path) {
    run(label, "location.href = '" + path + "'");
    EXPECT_TRUE(pump_until([&] { return loaded(label, origin() + path); }));
  }

  void run(const std::string& label, const std::string& script) {
    const auto handed = shell_->evaluate_script(label, script);
    EXPECT_TRUE(handed.ok()) << handed.error();
  }

  long requests_for_host(std::string_view host) const {
    long count = 0;
    for (const auto& request : server_->requests()) {
      const auto* value = request.header("Host");
      count += value != nullptr && value->starts_with(host);
    }
    return count;
  }

  testing::TempFolder data_;
  std::optional<test::TestServer> server_;
  int port_ = 0;
  std::unique_ptr<shell::gtk::GtkShell> shell_;
  std::optional<HandOutRecorder> recorder_;
  std::atomic<int> bridge_calls_ = 0;
  bool offline_first_ = false;
};

}  // namespace
}  // namespace verdanta::behaviour

int main(int argc, char** argv) {
  using namespace verdanta::behaviour;
  verdanta::test::make_download_desktop();
  // The file chooser keeps its settings; without a session bus they stay in memory.
  setenv("GSETTINGS_BACKEND", "memory", 1);
  const int failed = run_window_behaviours(
      ShellKind::gtk, [] { return std::make_unique<GtkShellUnderTest>(); }, argc, argv);
  verdanta::test::remove_download_desktop();
  return failed;
}
