#pragma once

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "shell/shell.hpp"

namespace verdanta::shell {

// An in-memory shell for tests: windows are records, every request is remembered, and spawned
// tasks wait until the test runs them. Safe to call from many threads. Its operations run on the
// caller's thread, or, once the test starts one, on a UI thread of its own, for which callers on
// other threads wait as they would for a real shell's.
class FakeShell final : public Shell {
 public:
  struct Window {
    WindowSettings settings;
    std::string title;
    std::optional<Rgb> title_bar_color;
    std::string address;
    std::optional<std::string> offline_address;
    std::function<bool(const LoadOutcome&)> wants_offline_page;
    std::vector<std::string> scripts;
  };

  Result<void> open_in_default_application(const std::string& address) override;
  void spawn(std::function<void()> task) override;

  FakeShell() = default;
  // Stops the UI thread; what it has not run yet is dropped, which releases its waiters.
  ~FakeShell() override;

  // Test controls.
  void start_ui_thread();
  void add_window(const std::string& label, const std::string& address);
  void navigate(const std::string& label, const std::string& address);
  void fail_next_create(std::string error);
  // The page of the window asks for a navigation or a new window: the window's hook decides (no
  // hook allows), and an allowed navigation moves the window there. Returns the decision.
  bool play_navigation(const std::string& label, const Navigation& navigation);
  bool play_new_window(const std::string& label, const Navigation& navigation);
  // The window's load ends so; the offline redirect decides whether it goes to the offline page.
  void finish_load(const std::string& label, const LoadOutcome& outcome);
  // The next window's first load ends so already while the window is being made.
  void end_next_first_load(LoadOutcome outcome);
  void fail_default_application(std::string error);
  // Runs the tasks spawned so far, in order; returns how many ran.
  std::size_t run_spawned();

  std::optional<Window> window(const std::string& label);
  std::vector<std::string> shown();
  std::vector<std::string> close_requests();
  std::vector<std::string> destroyed();
  std::vector<std::string> opened_externally();

 protected:
  // Without a UI thread of its own, every operation runs on its caller's thread.
  bool on_ui_thread_impl() const override;
  void dispatch_impl(std::function<void()> task) override;
  WindowLabels open_windows_impl() override;
  Result<void> create_window_impl(const WindowSettings& settings) override;
  void show_window_impl(std::string_view label) override;
  void set_title_impl(std::string_view label, std::string_view title) override;
  void set_title_bar_color_impl(std::string_view label, std::optional<Rgb> color) override;
  void request_close_impl(std::string_view label) override;
  void destroy_window_impl(std::string_view label) override;
  Result<void> evaluate_script_impl(std::string_view label, std::string_view script) override;
  std::optional<std::string> current_address_impl(std::string_view label) override;
  Result<void> load_address_impl(std::string_view label, std::string_view address) override;
  Result<void> install_offline_redirect_impl(
      std::string_view label, std::string offline_address,
      std::function<bool(const LoadOutcome&)> wants_offline_page) override;

 private:
  std::mutex lock_;
  std::map<std::string, Window, std::less<>> windows_;
  std::vector<std::string> shown_;
  std::vector<std::string> close_requests_;
  std::vector<std::string> destroyed_;
  std::vector<std::string> opened_externally_;
  std::vector<std::function<void()>> spawned_;
  std::optional<std::string> create_error_;
  std::optional<std::string> open_error_;
  std::optional<LoadOutcome> first_load_;

  void run_ui_thread();
  std::mutex ui_lock_;
  std::condition_variable ui_wake_;
  std::deque<std::function<void()>> ui_tasks_;
  bool ui_stopping_ = false;
  std::thread::id ui_id_;
  std::thread ui_thread_;
};

}  // namespace verdanta::shell
