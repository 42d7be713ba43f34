#include "commands/browser_data_cleanup.hpp"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#include "profiles/browser_data.hpp"

namespace verdanta::commands {

struct BrowserDataCleanup::Running {
  std::mutex lock;
  std::condition_variable idle;
  int count = 0;
};

namespace {

void forget_pending(AppState& state, const std::string& id) {
  auto store = state.lock_store();
  std::erase(store->pending_delete, id);
  // A failed save is harmless: the entry comes back from the file at the next start.
  (void)store.save();
}

}  // namespace

BrowserDataCleanup::BrowserDataCleanup(AppState& state, std::chrono::milliseconds pause)
    : state_(state), pause_(pause), running_(std::make_shared<Running>()) {}

// Starts a detached thread; the thread takes only the store lock, and only for its final update.
void BrowserDataCleanup::start(std::string id) {
  {
    std::lock_guard guard(running_->lock);
    ++running_->count;
  }
  std::thread([&state = state_, pause = pause_, running = running_, id = std::move(id)] {
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
      std::this_thread::sleep_for(pause);
      if (profiles::remove_browser_data(state.data_folder(), id)) {
        forget_pending(state, id);
        break;
      }
    }
    std::lock_guard guard(running->lock);
    if (--running->count == 0) {
      running->idle.notify_all();
    }
  }).detach();
}

void BrowserDataCleanup::wait_until_idle() {
  std::unique_lock guard(running_->lock);
  running_->idle.wait(guard, [this] { return running_->count == 0; });
}

}  // namespace verdanta::commands
