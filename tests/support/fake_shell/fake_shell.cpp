/*
 * Backs a shell with plain records in place of real windows, so a test can drive window rules and
 * then read back what was asked for. Shell operations and test controls meet in the window map and
 * the request logs, which lock_ guards. The UI thread has its own queue under ui_lock_, so waiting
 * for a task never blocks access to the records. Navigation and load events are played by the
 * test: the code copies the window's callback under lock_, calls it unlocked, then stores the
 * resulting address.
 */
#include "fake_shell/fake_shell.hpp"

#include <future>
#include <utility>

namespace verdanta::shell {

FakeShell::~FakeShell() {
  if (!ui_thread_.joinable()) {
    return;
  }
  {
    const std::lock_guard guard(ui_lock_);
    // Set under ui_lock_ so the worker cannot check its wait condition, miss this change and then
    // sleep through the notification.
    ui_stopping_ = true;
  }
  ui_wake_.notify_all();
  // Joined after the lock is released, because the worker needs ui_lock_ to see the flag. A task
  // already running finishes first.
  ui_thread_.join();
}

// Call at most once per shell: assigning to a std::thread that is still joinable terminates the
// program.
void FakeShell::start_ui_thread() {
  std::promise<void> started;
  auto ready = started.get_future();
  ui_thread_ = std::thread([this, &started] {
    ui_id_ = std::this_thread::get_id();
    started.set_value();
    run_ui_thread();
  });
  // Returning only after ui_id_ is written lets on_ui_thread_impl compare against it without a
  // lock.
  ready.wait();
}

// Takes the queue's lock only to take a task, never while the task runs.
void FakeShell::run_ui_thread() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock guard(ui_lock_);
      ui_wake_.wait(guard, [this] { return ui_stopping_ || !ui_tasks_.empty(); });
      // Stopping wins over queued work: with one task running and three queued, the running one
      // completes and the three are destroyed unrun.
      if (ui_stopping_) {
        ui_tasks_.clear();
        return;
      }
      task = std::move(ui_tasks_.front());
      ui_tasks_.pop_front();
    }
    // A task may dispatch another one, which takes ui_lock_ again; holding it here would deadlock.
    task();
  }
}

bool FakeShell::on_ui_thread_impl() const {
  return !ui_thread_.joinable() || std::this_thread::get_id() == ui_id_;
}

void FakeShell::dispatch_impl(std::function<void()> task) {
  {
    const std::lock_guard guard(ui_lock_);
    // Once the worker is stopping, a queued task would never be run, so it is dropped here.
    if (ui_stopping_) {
      return;
    }
    ui_tasks_.push_back(std::move(task));
  }
  ui_wake_.notify_one();
}

WindowLabels FakeShell::open_windows_impl() {
  std::lock_guard guard(lock_);
  WindowLabels labels;
  for (const auto& [label, window] : windows_) {
    labels.insert(label);
  }
  return labels;
}

Result<void> FakeShell::create_window_impl(const WindowSettings& settings) {
  std::lock_guard guard(lock_);
  // An injected error fails one creation and is used up by it, even if the label is a duplicate as
  // well.
  if (create_error_) {
    return fail(*std::exchange(create_error_, std::nullopt));
  }
  if (windows_.contains(settings.label)) {
    return fail("a window labelled " + settings.label + " already exists");
  }
  Window window;
  window.settings = settings;
  window.title = settings.title;
  window.title_bar_color = settings.title_bar_color;
  window.address = settings.address;
  if (settings.offline) {
    window.offline_address = settings.offline->address;
    window.wants_offline_page = settings.offline->wants_offline_page;
  }
  // A prepared first load waits for a window that has an offline callback; windows without one
  // leave it in place. It is used up whichever way the callback decides. The callback runs while
  // lock_ is held here, so it must not call back into this shell.
  if (first_load_ && window.wants_offline_page &&
      window.wants_offline_page(*std::exchange(first_load_, std::nullopt))) {
    window.address = *window.offline_address;
  }
  windows_.emplace(settings.label, std::move(window));
  return {};
}

void FakeShell::show_window_impl(std::string_view label) {
  std::lock_guard guard(lock_);
  if (windows_.contains(label)) {
    shown_.emplace_back(label);
  }
}

void FakeShell::set_title_impl(std::string_view label, std::string_view title) {
  std::lock_guard guard(lock_);
  if (auto it = windows_.find(label); it != windows_.end()) {
    it->second.title = title;
  }
}

void FakeShell::set_title_bar_color_impl(std::string_view label, std::optional<Rgb> color) {
  std::lock_guard guard(lock_);
  if (auto it = windows_.find(label); it != windows_.end()) {
    it->second.title_bar_color = color;
  }
}

// Logs the request even for an unknown label, whereas destroy_window_impl logs only windows it
// removes. Two requests for the same window give two entries here, two destroys just one there.
void FakeShell::request_close_impl(std::string_view label) {
  std::lock_guard guard(lock_);
  close_requests_.emplace_back(label);
  if (auto it = windows_.find(label); it != windows_.end()) {
    windows_.erase(it);
  }
}

void FakeShell::destroy_window_impl(std::string_view label) {
  std::lock_guard guard(lock_);
  if (auto it = windows_.find(label); it != windows_.end()) {
    destroyed_.emplace_back(label);
    windows_.erase(it);
  }
}

Result<void> FakeShell::evaluate_script_impl(std::string_view label, std::string_view script) {
  std::lock_guard guard(lock_);
  auto it = windows_.find(label);
  if (it == windows_.end()) {
    return fail("no window labelled " + std::string(label));
  }
  // Scripts are only recorded in call order, not run, so success means no more than that the
  // window exists.
  it->second.scripts.emplace_back(script);
  return {};
}

std::optional<std::string> FakeShell::current_address_impl(std::string_view label) {
  std::lock_guard guard(lock_);
  auto it = windows_.find(label);
  if (it == windows_.end()) {
    return std::nullopt;
  }
  return it->second.address;
}

Result<void> FakeShell::load_address_impl(std::string_view label, std::string_view address) {
  std::lock_guard guard(lock_);
  auto it = windows_.find(label);
  if (it == windows_.end()) {
    return fail("no window labelled " + std::string(label));
  }
  // Moves the window without asking its allow_navigation hook; only play_navigation consults that.
  it->second.address = address;
  return {};
}

Result<void> FakeShell::install_offline_redirect_impl(
    std::string_view label, std::string offline_address,
    std::function<bool(const LoadOutcome&)> wants_offline_page) {
  std::lock_guard guard(lock_);
  auto it = windows_.find(label);
  if (it == windows_.end()) {
    return fail("no window labelled " + std::string(label));
  }
  // Replaces both parts of the redirect together. They take effect at the next finish_load; the
  // current address stays as it is.
  it->second.offline_address = std::move(offline_address);
  it->second.wants_offline_page = std::move(wants_offline_page);
  return {};
}

Result<void> FakeShell::open_in_default_application(const std::string& address) {
  std::lock_guard guard(lock_);
  // Unlike a creation error, this one is not used up: each later call fails too, and its address
  // is not logged.
  if (open_error_) {
    return fail(*open_error_);
  }
  opened_externally_.push_back(address);
  return {};
}

void FakeShell::spawn(std::function<void()> task) {
  std::lock_guard guard(lock_);
  spawned_.push_back(std::move(task));
}

void FakeShell::add_window(const std::string& label, const std::string& address) {
  WindowSettings settings;
  settings.label = label;
  settings.address = address;
  std::lock_guard guard(lock_);
  // Overwrites a record of the same label, including its scripts, and bypasses injected creation
  // errors and prepared first loads. The values follow the field order of Window.
  windows_[label] = Window{settings, "", std::nullopt, address, std::nullopt, nullptr, {}};
}

void FakeShell::navigate(const std::string& label, const std::string& address) {
  std::lock_guard guard(lock_);
  if (auto it = windows_.find(label); it != windows_.end()) {
    it->second.address = address;
  }
}

void FakeShell::fail_next_create(std::string error) {
  std::lock_guard guard(lock_);
  create_error_ = std::move(error);
}

bool FakeShell::play_navigation(const std::string& label, const Navigation& navigation) {
  std::function<bool(const Navigation&)> hook;
  {
    std::lock_guard guard(lock_);
    auto it = windows_.find(label);
    if (it == windows_.end()) {
      return false;
    }
    hook = it->second.settings.hooks.allow_navigation;
  }
  // The hook may call the shell, so it runs without the lock.
  const bool allowed = !hook || hook(navigation);
  if (allowed) {
    // Looks the label up again, since the hook may have closed the window meanwhile; then nothing
    // moves, but the decision is still returned.
    navigate(label, navigation.address);
  }
  return allowed;
}

bool FakeShell::play_new_window(const std::string& label, const Navigation& navigation) {
  std::function<bool(const Navigation&)> hook;
  {
    std::lock_guard guard(lock_);
    auto it = windows_.find(label);
    if (it == windows_.end()) {
      return false;
    }
    hook = it->second.settings.hooks.allow_new_window;
  }
  // Reports the decision only; no window record is added when the hook allows it.
  return !hook || hook(navigation);
}

void FakeShell::finish_load(const std::string& label, const LoadOutcome& outcome) {
  std::function<bool(const LoadOutcome&)> wants_offline_page;
  std::string offline_address;
  {
    std::lock_guard guard(lock_);
    auto it = windows_.find(label);
    if (it == windows_.end() || !it->second.wants_offline_page) {
      return;
    }
    // Copied along with the address under one lock, so a redirect installed meanwhile cannot mix
    // old and new parts.
    wants_offline_page = it->second.wants_offline_page;
    offline_address = it->second.offline_address.value_or("");
  }
  if (wants_offline_page(outcome)) {
    navigate(label, offline_address);
  }
}

void FakeShell::end_next_first_load(LoadOutcome outcome) {
  std::lock_guard guard(lock_);
  // A second call before a window takes the outcome replaces the first.
  first_load_ = outcome;
}

void FakeShell::fail_default_application(std::string error) {
  std::lock_guard guard(lock_);
  open_error_ = std::move(error);
}

std::size_t FakeShell::run_spawned() {
  std::vector<std::function<void()>> tasks;
  {
    std::lock_guard guard(lock_);
    // Swapping empties the queue before anything runs, so tasks may spawn more without deadlock.
    // If the first of two tasks spawns a third, this call returns 2 and the third waits for the
    // next call.
    tasks.swap(spawned_);
  }
  for (auto& task : tasks) {
    task();
  }
  return tasks.size();
}

std::optional<FakeShell::Window> FakeShell::window(const std::string& label) {
  std::lock_guard guard(lock_);
  auto it = windows_.find(label);
  if (it == windows_.end()) {
    return std::nullopt;
  }
  // Returns a copy made before the lock is released, so the caller holds a snapshot that later
  // operations do not change.
  return it->second;
}

std::vector<std::string> FakeShell::shown() {
  std::lock_guard guard(lock_);
  return shown_;
}

std::vector<std::string> FakeShell::close_requests() {
  std::lock_guard guard(lock_);
  return close_requests_;
}

std::vector<std::string> FakeShell::destroyed() {
  std::lock_guard guard(lock_);
  return destroyed_;
}

std::vector<std::string> FakeShell::opened_externally() {
  std::lock_guard guard(lock_);
  return opened_externally_;
}

}  // namespace verdanta::shell
