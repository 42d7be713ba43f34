#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "shell/shell.hpp"

namespace verdanta::behaviour {

// Stands between the window rules and a real shell: every operation goes on to that shell, which
// hands it to its own UI thread, but what the rules give to the default application is only
// written down, so that no test starts a browser or mail program of the machine.
class HandOutRecorder final : public shell::Shell {
 public:
  explicit HandOutRecorder(shell::Shell& shell) : shell_(shell) {}

  Result<void> open_in_default_application(const std::string& address) override {
    const std::lock_guard guard(lock_);
    handed_out_.push_back(address);
    return {};
  }
  void spawn(std::function<void()> task) override { shell_.spawn(std::move(task)); }

  std::vector<std::string> handed_out() {
    const std::lock_guard guard(lock_);
    return handed_out_;
  }

 protected:
  // The shell behind waits for its own UI thread, so nothing needs to wait here.
  bool on_ui_thread_impl() const override { return true; }
  void dispatch_impl(std::function<void()> task) override { task(); }

  shell::WindowLabels open_windows_impl() override { return shell_.open_windows(); }
  Result<void> create_window_impl(const shell::WindowSettings& settings) override {
    return shell_.create_window(settings);
  }
  void show_window_impl(std::string_view label) override { shell_.show_window(label); }
  void set_title_impl(std::string_view label, std::string_view title) override {
    shell_.set_title(label, title);
  }
  void set_title_bar_color_impl(std::string_view label, std::optional<shell::Rgb> color) override {
    shell_.set_title_bar_color(label, color);
  }
  void request_close_impl(std::string_view label) override { shell_.request_close(label); }
  void destroy_window_impl(std::string_view label) override { shell_.destroy_window(label); }
  Result<void> evaluate_script_impl(std::string_view label, std::string_view script) override {
    return shell_.evaluate_script(label, script);
  }
  std::optional<std::string> current_address_impl(std::string_view label) override {
    return shell_.current_address(label);
  }
  Result<void> load_address_impl(std::string_view label, std::string_view address) override {
    return shell_.load_address(label, address);
  }
  Result<void> install_offline_redirect_impl(
      std::string_view label, std::string offline_address,
      std::function<bool(const shell::LoadOutcome&)> wants_offline_page) override {
    return shell_.install_offline_redirect(label, std::move(offline_address),
                                           std::move(wants_offline_page));
  }

 private:
  shell::Shell& shell_;
  std::mutex lock_;
  std::vector<std::string> handed_out_;
};

}  // namespace verdanta::behaviour
