#include "commands/browser_data_cleanup.hpp"

#include <utility>

#include "profiles/browser_data.hpp"

namespace verdanta::commands {
namespace {

void forget_pending(AppState& state, const std::string& id) {
  auto store = state.lock_store();
  std::erase(store->pending_delete, id);
  // A failed save is harmless: the entry comes back from the file at the next start.
  (void)store.save();
}

}  // namespace

BrowserDataCleanup::BrowserDataCleanup(AppState& state, std::chrono::milliseconds pause)
    : state_(state), pause_(pause) {}

BrowserDataCleanup::~BrowserDataCleanup() {
  std::list<std::jthread> threads;
  {
    const std::lock_guard guard(lock_);
    threads.swap(threads_);
  }
  for (auto& thread : threads) {
    thread.request_stop();
  }
  // Each jthread joins as it goes.
}

// Takes this object's lock only to count and to keep the thread.
void BrowserDataCleanup::start(std::string id) {
  const std::lock_guard guard(lock_);
  ++running_;
  threads_.emplace_back(
      [this, id = std::move(id)](const std::stop_token& stop) { clean_up(stop, id); });
}

// On its own thread; takes the store lock only for its final update.
void BrowserDataCleanup::clean_up(const std::stop_token& stop, const std::string& id) {
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    {
      std::unique_lock guard(lock_);
      wake_.wait_for(guard, stop, pause_, [] { return false; });
      if (stop.stop_requested()) {
        break;
      }
    }
    if (profiles::remove_browser_data(state_.data_folder(), id)) {
      forget_pending(state_, id);
      break;
    }
  }
  const std::lock_guard guard(lock_);
  if (--running_ == 0) {
    idle_.notify_all();
  }
}

void BrowserDataCleanup::wait_until_idle() {
  std::unique_lock guard(lock_);
  idle_.wait(guard, [this] { return running_ == 0; });
}

}  // namespace verdanta::commands
