/*
 * Carries window operations over to the UI thread and blocks the caller until they are done there.
 * Each passes a lambda around its `*_impl` counterpart to run_on_ui_thread, and results come back
 * through a local of the waiting caller. If the task is dropped unrun, the caller still wakes and
 * returns what that local held before: the kShellGone error, an empty set or nothing.
 */
#include "shell/shell.hpp"

#include "base/held_locks.hpp"

#include <future>
#include <memory>
#include <utility>

namespace verdanta::shell {
namespace {

constexpr std::string_view kShellGone = "Das Programm wird gerade beendet.";

}  // namespace

// Waits for the UI thread. Asked on the UI thread itself, the work runs at once: queueing it
// there and waiting would wait forever.
bool Shell::run_on_ui_thread(const std::function<void()>& work) {
  if (on_ui_thread_impl()) {
    work();
    return true;
  }
  // Comes after the direct path: only a caller that waits can block a UI thread that wants its
  // lock.
  expect_no_state_lock_held();
  // Set when the last copy of the task is gone, whether it ran or was dropped unrun.
  struct Finished {
    std::promise<void> promise;
    ~Finished() { promise.set_value(); }
  };
  // Shared because std::function needs a copyable callable and a promise cannot be copied.
  auto finished = std::make_shared<Finished>();
  std::future<void> done = finished->promise.get_future();
  bool ran = false;
  // Capturing locals by reference holds only because the wait below outlasts every copy of the
  // task.
  dispatch_impl([&work, &ran, finished] {
    work();
    ran = true;
  });
  // Without this, the caller's own reference would keep the promise unset and the wait would never
  // end.
  finished.reset();
  done.wait();
  return ran;
}

bool Shell::has_window(std::string_view label) {
  // A snapshot: on a worker thread, the window may open or close before the answer is used.
  return open_windows().contains(label);
}

WindowLabels Shell::open_windows() {
  WindowLabels labels;
  run_on_ui_thread([&] { labels = open_windows_impl(); });
  return labels;
}

Result<void> Shell::create_window(const WindowSettings& settings) {
  Result<void> created = fail(std::string(kShellGone));
  run_on_ui_thread([&] { created = create_window_impl(settings); });
  return created;
}

void Shell::show_window(std::string_view label) {
  // The false of a dropped task is ignored here, so the caller learns nothing of it.
  run_on_ui_thread([&] { show_window_impl(label); });
}

void Shell::set_title(std::string_view label, std::string_view title) {
  run_on_ui_thread([&] { set_title_impl(label, title); });
}

void Shell::set_title_bar_color(std::string_view label, std::optional<Rgb> color) {
  run_on_ui_thread([&] { set_title_bar_color_impl(label, color); });
}

void Shell::request_close(std::string_view label) {
  run_on_ui_thread([&] { request_close_impl(label); });
}

void Shell::destroy_window(std::string_view label) {
  run_on_ui_thread([&] { destroy_window_impl(label); });
}

Result<void> Shell::evaluate_script(std::string_view label, std::string_view script) {
  Result<void> handed = fail(std::string(kShellGone));
  run_on_ui_thread([&] { handed = evaluate_script_impl(label, script); });
  return handed;
}

std::optional<std::string> Shell::current_address(std::string_view label) {
  std::optional<std::string> address;
  run_on_ui_thread([&] { address = current_address_impl(label); });
  return address;
}

Result<void> Shell::load_address(std::string_view label, std::string_view address) {
  Result<void> loaded = fail(std::string(kShellGone));
  run_on_ui_thread([&] { loaded = load_address_impl(label, address); });
  return loaded;
}

Result<void> Shell::install_offline_redirect(
    std::string_view label, std::string offline_address,
    std::function<bool(const LoadOutcome&)> wants_offline_page) {
  Result<void> installed = fail(std::string(kShellGone));
  // Moving out of the captured parameters relies on the task running at most once.
  run_on_ui_thread([&] {
    installed = install_offline_redirect_impl(label, std::move(offline_address),
                                              std::move(wants_offline_page));
  });
  return installed;
}

}  // namespace verdanta::shell
