#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "shell/shell.hpp"

namespace verdanta::shell {

// A shell that hands every operation on to another one, for tests that stand between the window
// rules and a shell to watch or hold up a few operations; they override just those. The shell
// behind does its own waiting for its UI thread, so nothing waits here.
class ForwardingShell : public Shell {
 public:
  explicit ForwardingShell(Shell& inner) : inner_(inner) {}

  Result<void> open_in_default_application(const std::string& address) override {
    return inner_.open_in_default_application(address);
  }
  void spawn(std::function<void()> task) override { inner_.spawn(std::move(task)); }

 protected:
  bool on_ui_thread_impl() const override { return true; }
  void dispatch_impl(std::function<void()> task) override { task(); }

  shell::WindowLabels open_windows_impl() override { return inner_.open_windows(); }
  Result<void> create_window_impl(const shell::WindowSettings& settings) override {
    return inner_.create_window(settings);
  }
  void show_window_impl(std::string_view label) override { inner_.show_window(label); }
  void set_title_impl(std::string_view label, std::string_view title) override {
    inner_.set_title(label, title);
  }
  void set_title_bar_color_impl(std::string_view label, std::optional<shell::Rgb> color) override {
    inner_.set_title_bar_color(label, color);
  }
  void request_close_impl(std::string_view label) override { inner_.request_close(label); }
  void destroy_window_impl(std::string_view label) override { inner_.destroy_window(label); }
  Result<void> evaluate_script_impl(std::string_view label, std::string_view script) override {
    return inner_.evaluate_script(label, script);
  }
  std::optional<std::string> current_address_impl(std::string_view label) override {
    return inner_.current_address(label);
  }
  Result<void> load_address_impl(std::string_view label, std::string_view address) override {
    return inner_.load_address(label, address);
  }
  Result<void> install_offline_redirect_impl(
      std::string_view label, std::string offline_address,
      std::function<bool(const shell::LoadOutcome&)> wants_offline_page) override {
    return inner_.install_offline_redirect(label, std::move(offline_address),
                                           std::move(wants_offline_page));
  }

 private:
  Shell& inner_;
};

}  // namespace verdanta::shell
