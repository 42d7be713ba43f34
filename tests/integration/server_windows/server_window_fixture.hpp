// A server window of one profile on the real GTK shell, against the local HTTPS test server.
// Runs inside run-in-test-world.sh, which makes server.example and other.example resolve to
// 127.0.0.1 and trusts the test CA.
#pragma once

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "backends/gtk/gtk_shell.hpp"
#include "gtk_windows.hpp"
#include "temp_folder.hpp"
#include "test_server.hpp"
#include "window_rules/server_window.hpp"

namespace verdanta::window_rules {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::descendant_of_type;
using test::press_key;
using test::pump_until;
using test::visible_window;

inline constexpr auto kId = "0123456789abcdef01234567";

// The whole file; "" when it is missing.
inline std::string text_of(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class ServerWindowFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    origin_ = "https://server.example:" + std::to_string(server_.port());
    start_shell();
  }

  void TearDown() override { shell_.reset(); }

  void start_shell() {
    shell::gtk::GtkShellOptions options;
    options.window_state_file = folder_ / ".window-state.json";
    auto created = shell::gtk::GtkShell::create(std::move(options));
    ASSERT_TRUE(created.ok()) << created.error();
    shell_ = std::move(created).value();
  }

  // The profile's server window, started at `path` of the server.
  void open(const std::string& path) {
    const profiles::Profile profile{kId, "Büro", "green", origin_, ""};
    auto settings = server_window_settings(*shell_, profile, folder_ / "data");
    ASSERT_TRUE(settings);
    data_folder_ = settings.value().data_folder;
    settings.value().address = origin_ + path;
    ASSERT_TRUE(shell_->create_window(*settings).ok());
    wait_for_address(path);
  }

  void wait_for_address(const std::string& path) {
    ASSERT_TRUE(pump_until([&] {
      return view() != nullptr && !webkit_web_view_is_loading(view()) &&
             shell_->current_address(label()) == origin_ + path;
    })) << shell_->current_address(label()).value_or("");
  }

  // The selection window, with the command bridge and no server, showing `address`.
  void open_selection_window(const std::string& address) {
    shell::WindowSettings settings;
    settings.label = "selector";
    settings.title = "Auswahl";
    settings.address = address;
    settings.width = settings.min_width = 640;
    settings.height = settings.min_height = 480;
    settings.data_folder = folder_ / "data" / "selector";
    settings.command_bridge = true;
    ASSERT_TRUE(shell_->create_window(settings).ok());
    label_ = settings.label;
    ASSERT_TRUE(pump_until([&] {
      return view() != nullptr && !webkit_web_view_is_loading(view()) &&
             shell_->current_address(label_) == address;
    }));
  }

  // The window that scripts run in: the profile's, or the selection window once it is open.
  std::string label() const { return label_; }

  // The first visible window with a web view.
  GtkWidget* window() {
    return GTK_WIDGET(visible_window([](GtkWindow* candidate) {
      return descendant_of_type(GTK_WIDGET(candidate), WEBKIT_TYPE_WEB_VIEW) != nullptr;
    }));
  }

  WebKitWebView* view() {
    GtkWidget* shown = window();
    return shown != nullptr ? WEBKIT_WEB_VIEW(descendant_of_type(shown, WEBKIT_TYPE_WEB_VIEW))
                            : nullptr;
  }

  void press(guint keyval, GdkModifierType modifiers = GdkModifierType(0)) {
    press_key(window(), keyval, modifiers);
  }

  std::string page_title() {
    const char* title = webkit_web_view_get_title(view());
    return title != nullptr ? title : "";
  }

  void run(const std::string& script) {
    ASSERT_TRUE(shell_->evaluate_script(label(), script).ok());
  }

  // How many requests for `target` the test server had for `host`.
  long requests_from(std::string_view host, std::string_view target) const {
    long count = 0;
    for (const auto& request : server_.requests()) {
      const auto* value = request.header("Host");
      count += request.target == target && value != nullptr && value->starts_with(host);
    }
    return count;
  }

  testing::TempFolder folder_;
  test::TestServer server_;
  std::string origin_;
  std::string label_ = server_window_label(kId);
  fs::path data_folder_;
  std::unique_ptr<shell::gtk::GtkShell> shell_;
};

}  // namespace verdanta::window_rules
